#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "platform/input/HotKeyRegistry.h"
#include "platform/input/HotKeyService.h"

namespace tembrel {

// Hot keys in memory, for tests: other programs' grabs, failed handler
// installations and key presses are played by hand. Main thread only.
class SimulatedHotKeyService final : public HotKeyService {
public:
    std::optional<EventHandlerRef> installEventHandler(EventHandlerProc proc, void* userData) override;
    void removeEventHandler(EventHandlerRef handler) override;
    OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id,
                                 std::uint32_t options, EventHotKeyRef& out) override;
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override;

    // Another program holds the combination: registering it gives eventHotKeyExistsErr.
    void holdElsewhere(std::uint32_t keyCode, std::uint32_t modifiers);
    // The next n handler installations fail.
    void failHandlerInstallations(int n) { failInstallations_ = n; }

    // The user presses the combination: when it is registered here, its event
    // goes to the handlers. Returns whether it was delivered.
    bool press(std::uint32_t keyCode, std::uint32_t modifiers);
    // Delivers any event as it stands (foreign ids, a missing parameter).
    OSStatus deliver(const HotKeyEvent& event) { return registry_.dispatch(event); }

    const std::vector<HotKeyRegistry::Registration>& registrations() const { return registry_.registrations(); }
    std::size_t handlerCount() const { return registry_.handlerCount(); }
    int installCalls() const { return installCalls_; }

private:
    HotKeyRegistry registry_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> heldElsewhere_;
    int failInstallations_ = 0;
    int installCalls_ = 0;
};

}  // namespace tembrel
