#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Cancellable.h"
#include "platform/core/Publisher.h"

namespace tembrel {

// A value that publishes itself. Every assignment stores the value first and
// then emits it to every subscriber, equal to the old value or not; a new
// subscriber receives the current value at once. Main thread only.
//
// Subscriptions may outlive the Published: they then receive nothing more,
// and cancelling them is harmless.
template <class T>
class Published {
public:
    Published()
        requires std::is_default_constructible_v<T>
        : Published(T{}) {}
    explicit Published(T initial) : core_(std::make_shared<Core>(std::move(initial))) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return core_->value; }

    void set(T newValue) {
        // Held locally: a subscriber may destroy this Published's owner.
        auto core = core_;
        core->value = std::move(newValue);
        // Subscribers get the stored value itself, so after a nested
        // assignment from a callback the last value anyone sees is the stored one.
        core->subscribers.emit(core->value);
    }
    Published& operator=(T newValue) {
        set(std::move(newValue));
        return *this;
    }

    Publisher<T> publisher() const {
        using List = detail::SubscriberList<T>;
        // The subscriber is registered before the current value goes out, so a
        // value assigned from inside this first call reaches it too.
        return List::publisherFor(std::weak_ptr<Core>(core_), [](Core& core, typename List::Entry& entry) {
            if (entry.active) entry.fn(core.value);
        });
    }

    [[nodiscard]] Cancellable sink(typename Publisher<T>::Sink fn) const {
        return publisher().sink(std::move(fn));
    }

private:
    struct Core {
        explicit Core(T v) : value(std::move(v)) {}
        T value;
        detail::SubscriberList<T> subscribers;
    };

    std::shared_ptr<Core> core_;
};

}  // namespace tembrel
