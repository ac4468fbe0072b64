#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/input/HotKeyService.h"

namespace tembrel {

// The bookkeeping every hot-key back end shares: installed handlers, the
// hot keys registered through this service, and delivery of an event to the
// handlers. Main thread only.
class HotKeyRegistry {
public:
    struct Registration {
        EventHotKeyRef ref;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        EventHotKeyID id;
    };

    EventHandlerRef addHandler(EventHandlerProc proc, void* userData);
    void removeHandler(EventHandlerRef handler);
    std::size_t handlerCount() const { return handlers_.size(); }

    // A second registration of the same key and modifiers would let one
    // press run two actions; the platform refuses it, so do we.
    bool contains(std::uint32_t keyCode, std::uint32_t modifiers) const;
    EventHotKeyRef add(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id);
    std::optional<Registration> remove(EventHotKeyRef ref);
    const Registration* find(EventHotKeyRef ref) const;
    const std::vector<Registration>& registrations() const { return registrations_; }

    // Hands the event to each handler still installed, in installation order,
    // until one answers other than eventNotHandledErr; returns that answer.
    // Handlers may install, remove or register while it runs.
    OSStatus dispatch(const HotKeyEvent& event) const;

private:
    struct Handler {
        EventHandlerRef ref;
        EventHandlerProc proc = nullptr;
        void* userData = nullptr;
    };

    bool installed(EventHandlerRef ref) const;

    std::vector<Handler> handlers_;
    std::vector<Registration> registrations_;
    std::uint64_t lastRef_ = 0;
};

}  // namespace tembrel
