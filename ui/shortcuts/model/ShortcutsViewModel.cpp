/*
 * Runs a recording: starting one unregisters every hot key and installs a key monitor that feeds
 * each key-down to handleKeyDown. That method applies the recorder rules and then edits the
 * bindings, ends the recording or beeps. stopRecording drops the monitor and registers the hot
 * keys again when shortcuts are enabled, so no hot key fires while a recording is active. The
 * recording state is published so the view can relabel its rows.
 */
#include "ui/shortcuts/model/ShortcutsViewModel.h"

namespace tembrel {

ShortcutsViewModel::ShortcutsViewModel(HotKeyManager& hotKeys, AppSettings& settings,
                                       KeyMonitorFactory installKeyMonitor, std::function<void()> beep)
    : hotKeys_(hotKeys), settings_(settings), installKeyMonitor_(std::move(installKeyMonitor)), beep_(std::move(beep)) {}

// Destroying the model during a recording removes the monitor and restores the hot keys.
ShortcutsViewModel::~ShortcutsViewModel() { stopRecording(); }

std::string ShortcutsViewModel::comboLabel(ShortcutAction action) const {
    if (recording_.value() == action) return "Press keys…";
    const auto& combos = hotKeys_.combos().value();
    const auto it = combos.find(action);
    return it == combos.end() ? "None" : it->second.displayString();
}

void ShortcutsViewModel::toggleRecording(ShortcutAction action) {
    if (recording_.value() == action)
        stopRecording();
    else
        startRecording(action);
}

void ShortcutsViewModel::startRecording(ShortcutAction action) {
    // Stops any earlier recording, so its monitor is gone before the new one is installed.
    stopRecording();
    recording_ = action;
    hotKeys_.unregisterAll();
    // With no factory, or one that returns nullptr, the recording still runs with hot keys
    // unregistered, but no key reaches handleKeyDown.
    if (installKeyMonitor_)
        keyMonitor_ = installKeyMonitor_([this, action](const KeyEvent& event) { handleKeyDown(event, action); });
}

void ShortcutsViewModel::stopRecording() {
    // Taken before anything is cleared, since clearing removes what it tests.
    const bool wasRecording = recording_.value().has_value() || keyMonitor_;
    // This can run from inside the monitor's own handler through handleKeyDown; QtKeyMonitor calls
    // a copy of its handler for that reason.
    keyMonitor_.reset();
    // Written only when set, so a stop while idle leaves the published value alone.
    if (recording_.value()) recording_ = std::nullopt;
    // Idle already: nothing was unregistered, so nothing to register again.
    if (wasRecording) registerIfEnabled();
}

void ShortcutsViewModel::handleKeyDown(const KeyEvent& event, ShortcutAction action) {
    const RecorderDecision decision = decideRecordedKey(event);
    switch (decision.kind) {
        case RecordedKey::clear: {
            // Copies the map, erases the action and writes the whole map back; erasing an unbound
            // action changes nothing but still saves.
            ShortcutCombos combos = hotKeys_.combos().value();
            combos.erase(action);
            hotKeys_.setCombos(std::move(combos));
            hotKeys_.save();
            stopRecording();
            break;
        }
        case RecordedKey::cancel: stopRecording(); break;
        // The same monitor stays installed and the recording waits for the next key.
        case RecordedKey::refuse:
            if (beep_) beep_();
            break;
        case RecordedKey::bind:
            // Takes the combination from any other action, stores and registers.
            hotKeys_.setCombo(decision.combo, action);
            stopRecording();
            break;
    }
}

void ShortcutsViewModel::resetToDefaults() {
    hotKeys_.setCombos(HotKeyManager::defaultCombos());
    hotKeys_.save();
    // During a recording the defaults are left for stopRecording to register.
    if (!recording_.value()) registerIfEnabled();
}

void ShortcutsViewModel::registerIfEnabled() {
    if (hotKeys_.isEnabled()) hotKeys_.registerAll();
}

}  // namespace tembrel
