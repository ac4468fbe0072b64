#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/core/Cancellable.h"
#include "platform/core/Publisher.h"

namespace tembrel {

// Emits each value sent to the subscribers present at that moment; holds no
// value, so a new subscriber receives nothing until the next send. Use
// PassthroughSubject<Void> for a signal without value. Main thread only.
template <class T>
class PassthroughSubject {
public:
    PassthroughSubject() : core_(std::make_shared<Core>()) {}
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    void send(const T& value) {
        // Held locally: a subscriber may destroy this subject's owner.
        auto core = core_;
        core->subscribers.emit(value);
    }
    void send()
        requires std::is_same_v<T, Void>
    {
        send(Void{});
    }

    Publisher<T> publisher() const {
        using List = detail::SubscriberList<T>;
        return List::publisherFor(std::weak_ptr<Core>(core_), [](Core&, typename List::Entry&) {});
    }

    [[nodiscard]] Cancellable sink(typename Publisher<T>::Sink fn) const {
        return publisher().sink(std::move(fn));
    }
    [[nodiscard]] Cancellable sink(std::function<void()> fn) const
        requires std::is_same_v<T, Void>
    {
        return publisher().sink(std::move(fn));
    }

private:
    struct Core {
        detail::SubscriberList<T> subscribers;
    };

    std::shared_ptr<Core> core_;
};

}  // namespace tembrel
