#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shortcuts/HotKeyManager.h"
#include "engine/settings/AppSettings.h"
#include "platform/core/Published.h"
#include "ui/shortcuts/model/KeyMonitor.h"
#include "ui/shortcuts/model/ShortcutRecorderRules.h"

namespace tembrel {

// The keyboard-shortcut editor's state and rules: which action is being
// recorded, what each key does while recording, Reset to Defaults and the
// master switch. The bindings and their registration belong to the hot-key
// manager. Main thread only.
class ShortcutsViewModel {
public:
    ShortcutsViewModel(HotKeyManager& hotKeys, AppSettings& settings, KeyMonitorFactory installKeyMonitor,
                       std::function<void()> beep);
    ~ShortcutsViewModel();
    ShortcutsViewModel(const ShortcutsViewModel&) = delete;
    ShortcutsViewModel& operator=(const ShortcutsViewModel&) = delete;

    const Published<std::optional<ShortcutAction>>& recording() const { return recording_; }
    bool hasKeyMonitor() const { return keyMonitor_ != nullptr; }

    // "Press keys…" while recording this action, else the binding's symbols, else "None".
    std::string comboLabel(ShortcutAction action) const;
    // The rows box takes clicks only while shortcuts are on.
    bool rowsEnabled() const { return settings_.shortcutsEnabled().value(); }

    void toggleRecording(ShortcutAction action);
    void startRecording(ShortcutAction action);
    // Ends any recording and registers the bindings again when enabled.
    void stopRecording();
    // A key-down while recording `action`.
    void handleKeyDown(const KeyEvent& event, ShortcutAction action);
    // Stores the default bindings; they are registered now, or when a
    // recording in progress ends (no hot key is active while recording).
    void resetToDefaults();
    void setShortcutsEnabled(bool on) { settings_.setShortcutsEnabled(on); }

private:
    void registerIfEnabled();

    HotKeyManager& hotKeys_;
    AppSettings& settings_;
    KeyMonitorFactory installKeyMonitor_;
    std::function<void()> beep_;
    Published<std::optional<ShortcutAction>> recording_{std::nullopt};
    std::unique_ptr<KeyMonitor> keyMonitor_;
};

}  // namespace tembrel
