#include "app/RecordingShellParts.h"

#include <string>

namespace tembrel {

void RecordingDisplayModePresenter::applyDisplayMode(AppDisplayMode mode) {
    journal_->record("displayMode.apply " + std::string(rawValue(mode)));
}

void RecordingDisplayModePresenter::setActivationPolicy(ActivationPolicy policy) {
    journal_->record(policy == ActivationPolicy::regular ? "activationPolicy regular" : "activationPolicy accessory");
}

void RecordingDisplayModePresenter::showMainWindow() {
    mainWindowShown_ = true;
    journal_->record("mainWindow.show");
}

void RecordingMainMenu::build(MainMenuActions actions) {
    actions_ = std::move(actions);
    journal_->record(actions_.updatesAvailable ? "mainMenu.build with updates" : "mainMenu.build");
}

void RecordingAuxiliaryWindow::close() {
    shown_ = false;
    journal_->record(name_ + ".close");
}

void RecordingAuxiliaryWindow::makeKeyAndOrderFront() {
    shown_ = true;
    journal_->record(name_ + ".show");
}

std::shared_ptr<AuxiliaryWindow> RecordingShellWindowFactory::makeSetupWindow(SetupWindowContent content) {
    const std::string name = "setupWindow " + std::to_string(++made_);
    journal_->record(name + (content.startAtPermissions ? ".make permissions" : ".make"));
    lastSetup_ = std::move(content);
    return std::make_shared<RecordingAuxiliaryWindow>(journal_, name);
}

std::shared_ptr<AuxiliaryWindow> RecordingShellWindowFactory::makeShortcutsWindow(ShortcutsWindowContent content) {
    const std::string name = "shortcutsWindow " + std::to_string(++made_);
    journal_->record(name + ".make " + std::string(rawValue(content.theme)));
    lastShortcuts_ = content;
    return std::make_shared<RecordingAuxiliaryWindow>(journal_, name);
}

void RecordingInputActions::handleShortcut(ShortcutAction action) {
    journal_->record("input.shortcut " + std::string(rawValue(action)));
}

ShellParts recordingShellParts(const std::shared_ptr<CallJournal>& journal) {
    ShellParts parts;
    parts.mainMenu = std::make_shared<RecordingMainMenu>(journal);
    parts.displayMode = std::make_shared<RecordingDisplayModePresenter>(journal);
    parts.windows = std::make_shared<RecordingShellWindowFactory>(journal);
    parts.scrollMonitors = std::make_shared<RecordingScrollMonitors>(journal);
    parts.inputActions = std::make_shared<RecordingInputActions>(journal);
    parts.makeMediaKeyMonitor = [journal] { return std::make_shared<RecordingMediaKeyMonitor>(journal); };
    return parts;
}

}  // namespace tembrel
