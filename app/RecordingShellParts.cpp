/*
 * Defines the recording shell parts' out-of-line methods, each of which writes one journal entry,
 * and assembles a ShellParts from them. All the parts share one journal, so their entries
 * interleave in the order the calls happen.
 */
#include "app/RecordingShellParts.h"

#include <string>

namespace tembrel {

void RecordingDisplayModePresenter::applyDisplayMode(AppDisplayMode mode) {
    // The entry is the prefix followed by the mode's raw value, so a check must compare against
    // that exact text.
    journal_->record("displayMode.apply " + std::string(rawValue(mode)));
}

void RecordingDisplayModePresenter::setActivationPolicy(ActivationPolicy policy) {
    journal_->record(policy == ActivationPolicy::regular ? "activationPolicy regular" : "activationPolicy accessory");
}

void RecordingDisplayModePresenter::showMainWindow() {
    // Once set, this flag is never cleared, so hasVisibleWindows stays true after the first show.
    mainWindowShown_ = true;
    journal_->record("mainWindow.show");
}

void RecordingSetupWindowPresenter::showSetupWindow(bool startAtPermissions) {
    journal_->record(startAtPermissions ? "setupWindow.show permissions" : "setupWindow.show");
}

void RecordingInputActions::handleShortcut(ShortcutAction action) {
    journal_->record("input.shortcut " + std::string(rawValue(action)));
}

// The parts hold their own shared pointers to the journal, which lives as long as any of them.
ShellParts recordingShellParts(const std::shared_ptr<CallJournal>& journal) {
    ShellParts parts;
    parts.mainMenu = std::make_shared<RecordingMainMenu>(journal);
    parts.displayMode = std::make_shared<RecordingDisplayModePresenter>(journal);
    parts.setupWindow = std::make_shared<RecordingSetupWindowPresenter>(journal);
    parts.scrollMonitors = std::make_shared<RecordingScrollMonitors>(journal);
    parts.inputActions = std::make_shared<RecordingInputActions>(journal);
    // Every call makes a new monitor, and each new monitor records into the same journal.
    parts.makeMediaKeyMonitor = [journal] { return std::make_shared<RecordingMediaKeyMonitor>(journal); };
    return parts;
}

}  // namespace tembrel
