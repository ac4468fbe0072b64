#include "platform/input/SimulatedHotKeyService.h"

namespace tembrel {

std::optional<EventHandlerRef> SimulatedHotKeyService::installEventHandler(EventHandlerProc proc,
                                                                           void* userData) {
    ++installCalls_;
    if (failInstallations_ > 0) {
        --failInstallations_;
        return std::nullopt;
    }
    return registry_.addHandler(proc, userData);
}

void SimulatedHotKeyService::removeEventHandler(EventHandlerRef handler) { registry_.removeHandler(handler); }

OSStatus SimulatedHotKeyService::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                     EventHotKeyID id, std::uint32_t /*options*/,
                                                     EventHotKeyRef& out) {
    out = {};
    if (heldElsewhere_.contains({keyCode, modifiers}) || registry_.contains(keyCode, modifiers))
        return eventHotKeyExistsErr;
    out = registry_.add(keyCode, modifiers, id);
    return noErr;
}

OSStatus SimulatedHotKeyService::unregisterEventHotKey(EventHotKeyRef hotKey) {
    return registry_.remove(hotKey) ? noErr : eventHotKeyInvalidErr;
}

void SimulatedHotKeyService::holdElsewhere(std::uint32_t keyCode, std::uint32_t modifiers) {
    heldElsewhere_.insert({keyCode, modifiers});
}

bool SimulatedHotKeyService::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    for (const auto& r : registry_.registrations()) {
        if (r.keyCode == keyCode && r.modifiers == modifiers) {
            const HotKeyEvent event{r.id};
            registry_.dispatch(event);
            return true;
        }
    }
    return false;
}

}  // namespace tembrel
