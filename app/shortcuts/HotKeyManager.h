#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/shortcuts/KeyCombo.h"
#include "app/shortcuts/ShortcutAction.h"
#include "app/shortcuts/ShortcutsCoding.h"
#include "platform/core/Published.h"
#include "platform/input/HotKeyService.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// Binds each ShortcutAction to a KeyCombo, stores the bindings under
// "Tembrel.shortcuts", registers them as global hot keys while enabled and
// runs onAction when one is pressed. Bindings stored from outside are loaded
// and registered as at creation. Main thread only.
class HotKeyManager {
public:
    static constexpr const char* key = "Tembrel.shortcuts";
    static constexpr std::uint32_t signature = fourCharCode("TMBR");

    // The seven default bindings (Ctrl+Alt+Up, Ctrl+Alt+Down, Ctrl+Alt+M, the same
    // three with Shift for the output, Ctrl+Alt+P).
    static const ShortcutCombos& defaultCombos();

    // Loads the stored bindings; disabled, nothing registered.
    HotKeyManager(Preferences& defaults, std::shared_ptr<HotKeyService> service);
    // Removes its handler and registrations, so a manager that goes away
    // early (tests) leaves the service no pointer to it.
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // The current bindings; the editor may replace them and then save().
    const Published<ShortcutCombos>& combos() const { return combos_; }
    void setCombos(ShortcutCombos combos) { combos_ = std::move(combos); }

    // Run with the action of a pressed hot key; set by the application delegate.
    std::function<void(ShortcutAction)> onAction;

    bool isEnabled() const { return isEnabled_; }
    // On: installs the event handler (once) and registers every binding.
    // Off: unregisters every binding.
    void setEnabled(bool enabled);

    // Registers every binding afresh, in action order; a refused one is
    // logged and skipped.
    void registerAll();
    void unregisterAll();

    // Binds (or with nullopt unbinds) one action, taking the combination
    // away from any other action; saves, and registers again when enabled.
    void setCombo(std::optional<KeyCombo> combo, ShortcutAction action);
    // Stores the bindings; an encoding failure stores nothing.
    void save();

    // Runs the action of hot-key id 1…7; any other id does nothing.
    void handleHotKey(std::uint32_t id);
    // The installed event handler; userData is the manager.
    static OSStatus hotKeyEventHandler(EventHandlerCallRef next, const HotKeyEvent* event, void* userData);

    const std::vector<EventHotKeyRef>& registered() const { return registered_; }
    std::optional<EventHandlerRef> eventHandler() const { return eventHandler_; }

private:
    void load();

    Published<ShortcutCombos> combos_;
    std::vector<EventHotKeyRef> registered_;
    std::optional<EventHandlerRef> eventHandler_;
    bool isEnabled_ = false;
    Preferences& defaults_;
    std::shared_ptr<HotKeyService> service_;
    Cancellable reloading_;
};

}  // namespace tembrel
