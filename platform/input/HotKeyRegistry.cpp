#include "platform/input/HotKeyRegistry.h"

#include <algorithm>

namespace tembrel {

EventHandlerRef HotKeyRegistry::addHandler(EventHandlerProc proc, void* userData) {
    const EventHandlerRef ref{++lastRef_};
    handlers_.push_back({ref, proc, userData});
    return ref;
}

void HotKeyRegistry::removeHandler(EventHandlerRef handler) {
    std::erase_if(handlers_, [&](const Handler& h) { return h.ref == handler; });
}

bool HotKeyRegistry::installed(EventHandlerRef ref) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.ref == ref; });
}

bool HotKeyRegistry::contains(std::uint32_t keyCode, std::uint32_t modifiers) const {
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
        return r.keyCode == keyCode && r.modifiers == modifiers;
    });
}

EventHotKeyRef HotKeyRegistry::add(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id) {
    const EventHotKeyRef ref{++lastRef_};
    registrations_.push_back({ref, keyCode, modifiers, id});
    return ref;
}

std::optional<HotKeyRegistry::Registration> HotKeyRegistry::remove(EventHotKeyRef ref) {
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [&](const Registration& r) { return r.ref == ref; });
    if (it == registrations_.end()) return std::nullopt;
    Registration removed = *it;
    registrations_.erase(it);
    return removed;
}

const HotKeyRegistry::Registration* HotKeyRegistry::find(EventHotKeyRef ref) const {
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [&](const Registration& r) { return r.ref == ref; });
    return it == registrations_.end() ? nullptr : &*it;
}

OSStatus HotKeyRegistry::dispatch(const HotKeyEvent& event) const {
    // A copy: a handler may change the list; one removed meanwhile is skipped.
    const std::vector<Handler> handlers = handlers_;
    OSStatus status = eventNotHandledErr;
    for (const Handler& h : handlers) {
        if (!installed(h.ref)) continue;
        status = h.proc(nullptr, &event, h.userData);
        if (status != eventNotHandledErr) break;
    }
    return status;
}

}  // namespace tembrel
