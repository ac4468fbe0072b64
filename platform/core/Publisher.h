#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Cancellable.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace tembrel {

// The value type of a publisher that signals without a value.
struct Void {
    friend bool operator==(Void, Void) { return true; }
};

// A type-erased stream of values of T. Subscribing runs the chain of
// operators afresh for each subscriber, so each subscription has its own
// operator state (last value, pending debounce). Main thread only.
template <class T>
class Publisher {
public:
    using Sink = std::function<void(const T&)>;
    using SubscribeFn = std::function<Cancellable(Sink)>;

    explicit Publisher(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

    // Calls fn with every value until the returned Cancellable is cancelled or
    // destroyed; after that fn is never called again, not even with a value
    // that an operator still held back.
    [[nodiscard]] Cancellable sink(Sink fn) const {
        auto alive = std::make_shared<bool>(true);
        auto upstream = std::make_shared<Cancellable>(subscribe_([alive, fn = std::move(fn)](const T& v) {
            if (*alive) fn(v);
        }));
        return Cancellable([alive, upstream] {
            *alive = false;
            upstream->cancel();
        });
    }

    // For Void publishers: a callback without argument.
    [[nodiscard]] Cancellable sink(std::function<void()> fn) const
        requires std::is_same_v<T, Void>
    {
        return sink(Sink([fn = std::move(fn)](const Void&) { fn(); }));
    }

    template <class F>
    auto map(F transform) const -> Publisher<std::decay_t<std::invoke_result_t<F&, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return Publisher<U>([up = subscribe_, transform](typename Publisher<U>::Sink down) {
            return up([transform, down = std::move(down)](const T& v) mutable { down(transform(v)); });
        });
    }

    // Passes a value on only when it differs from the last one passed on.
    Publisher removeDuplicates() const {
        return Publisher([up = subscribe_](Sink down) {
            auto last = std::make_shared<std::optional<T>>();
            return up([last, down = std::move(down)](const T& v) {
                if (*last && **last == v) return;
                *last = v;
                down(v);
            });
        });
    }

    // Skips the first n values (for a Published, n = 1 skips the current value).
    Publisher dropFirst(std::size_t n = 1) const {
        return Publisher([up = subscribe_, n](Sink down) {
            auto remaining = std::make_shared<std::size_t>(n);
            return up([remaining, down = std::move(down)](const T& v) {
                if (*remaining > 0) {
                    --*remaining;
                    return;
                }
                down(v);
            });
        });
    }

    // Passes on a value once dt has passed without a newer one (trailing
    // edge), on the given run loop.
    Publisher debounce(Duration dt, RunLoop& loop = RunLoop::main()) const {
        return Publisher([up = subscribe_, dt, loop = &loop](Sink down) {
            struct State {
                Sink down;
                std::shared_ptr<WorkItem> pending;
            };
            // Owned by the Cancellable only: once it is cancelled, work still
            // queued finds the state gone and delivers nothing.
            auto state = std::make_shared<State>(State{std::move(down), nullptr});
            std::weak_ptr<State> weak = state;
            auto upstream = std::make_shared<Cancellable>(up([weak, dt, loop](const T& v) {
                auto s = weak.lock();
                if (!s) return;
                if (s->pending) s->pending->cancel();
                s->pending = loop->asyncAfter(dt, [weak, v] {
                    if (auto live = weak.lock()) live->down(v);
                });
            }));
            return Cancellable([state, upstream] {
                if (state->pending) state->pending->cancel();
                upstream->cancel();
            });
        });
    }

    // Passes on every value dt after it arrived, on the given run loop.
    Publisher delay(Duration dt, RunLoop& loop = RunLoop::main()) const {
        return Publisher([up = subscribe_, dt, loop = &loop](Sink down) {
            auto state = std::make_shared<Sink>(std::move(down));
            std::weak_ptr<Sink> weak = state;
            auto upstream = std::make_shared<Cancellable>(up([weak, dt, loop](const T& v) {
                if (weak.expired()) return;
                loop->asyncAfter(dt, [weak, v] {
                    if (auto live = weak.lock()) (*live)(v);
                });
            }));
            return Cancellable([state, upstream] { upstream->cancel(); });
        });
    }

private:
    SubscribeFn subscribe_;
};

namespace detail {

// The subscribers of one Published or subject. Emitting walks a snapshot, so
// callbacks may subscribe or cancel (themselves or others) while it runs: a
// cancelled subscriber is skipped, a new one waits for the next value.
template <class T>
class SubscriberList {
public:
    struct Entry {
        std::function<void(const T&)> fn;
        bool active = true;
    };

    std::shared_ptr<Entry> add(std::function<void(const T&)> fn) {
        auto entry = std::make_shared<Entry>(Entry{std::move(fn), true});
        entries_.push_back(entry);
        return entry;
    }

    void emit(const T& value) const {
        const auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e->active) e->fn(value);
        }
    }

    // A Cancellable that takes the entry out of the list owned by owner; it
    // holds both weakly, so it outliving the list is harmless.
    template <class Owner>
    static Cancellable cancellableFor(const std::shared_ptr<Owner>& owner, const std::shared_ptr<Entry>& entry) {
        std::weak_ptr<Owner> weakOwner = owner;
        std::weak_ptr<Entry> weakEntry = entry;
        return Cancellable([weakOwner, weakEntry] {
            auto e = weakEntry.lock();
            if (!e) return;
            e->active = false;
            if (auto o = weakOwner.lock()) o->subscribers.remove(e.get());
        });
    }

    // A publisher over owner->subscribers, holding the owner weakly. After a
    // new subscriber is registered, onSubscribe(owner, entry) runs; Published
    // sends its current value there.
    template <class Owner, class OnSubscribe>
    static Publisher<T> publisherFor(std::weak_ptr<Owner> weak, OnSubscribe onSubscribe) {
        return Publisher<T>([weak, onSubscribe](typename Publisher<T>::Sink fn) {
            auto owner = weak.lock();
            if (!owner) return Cancellable();
            auto entry = owner->subscribers.add(std::move(fn));
            Cancellable c = cancellableFor(owner, entry);
            onSubscribe(*owner, *entry);
            return c;
        });
    }

    void remove(const Entry* entry) {
        std::erase_if(entries_, [entry](const auto& e) { return e.get() == entry; });
    }

private:
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace detail

}  // namespace tembrel
