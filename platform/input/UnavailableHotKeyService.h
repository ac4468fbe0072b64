#pragma once

#include <string>

#include "platform/input/HotKeyRegistry.h"
#include "platform/input/HotKeyService.h"

namespace tembrel {

// Where no keys can be grabbed (no X display): every registration fails
// with hotKeysUnavailableErr, and the first one logs why, once. Handlers
// install normally; no event ever comes. Main thread only.
class UnavailableHotKeyService final : public HotKeyService {
public:
    explicit UnavailableHotKeyService(std::string reason) : reason_(std::move(reason)) {}

    std::optional<EventHandlerRef> installEventHandler(EventHandlerProc proc, void* userData) override;
    void removeEventHandler(EventHandlerRef handler) override;
    OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id,
                                 std::uint32_t options, EventHotKeyRef& out) override;
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override;

private:
    std::string reason_;
    bool logged_ = false;
    HotKeyRegistry registry_;
};

}  // namespace tembrel
