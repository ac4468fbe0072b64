/*
 * Implements the hot-key service for sessions where no keys can be grabbed. Handlers still go into
 * the registry as usual, but every registration is refused, and the first refusal logs the stored
 * reason.
 */
#include "platform/input/UnavailableHotKeyService.h"

#include "platform/core/Log.h"

namespace tembrel {

std::optional<EventHandlerRef> UnavailableHotKeyService::installEventHandler(EventHandlerProc proc,
                                                                             void* userData) {
    return registry_.addHandler(proc, userData);
}

void UnavailableHotKeyService::removeEventHandler(EventHandlerRef handler) { registry_.removeHandler(handler); }

OSStatus UnavailableHotKeyService::registerEventHotKey(std::uint32_t, std::uint32_t, EventHotKeyID, std::uint32_t,
                                                       EventHotKeyRef& out) {
    // out is cleared first, so a caller never holds a ref from a failed call.
    out = {};
    if (!logged_) {
        logged_ = true;
        logLine("Tembrel: global keyboard shortcuts are unavailable: " + reason_);
    }
    return hotKeysUnavailableErr;
}

OSStatus UnavailableHotKeyService::unregisterEventHotKey(EventHotKeyRef) { return eventHotKeyInvalidErr; }

}  // namespace tembrel
