#pragma once

#include <memory>
#include <string>

#include "app/CallJournal.h"
#include "app/ShellParts.h"

namespace tembrel {

// Stand-ins that only record that they were called, into one shared journal:
// what the program runs with until the views provide these parts.
class RecordingMainMenu final : public MainMenu {
public:
    explicit RecordingMainMenu(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void build(MainMenuActions actions) override;
    // What the last build was given.
    const MainMenuActions& actions() const { return actions_; }

private:
    std::shared_ptr<CallJournal> journal_;
    MainMenuActions actions_;
};

class RecordingDisplayModePresenter final : public DisplayModePresenter {
public:
    explicit RecordingDisplayModePresenter(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void applyDisplayMode(AppDisplayMode mode) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void showMainWindow() override;
    bool hasVisibleWindows() const override { return mainWindowShown_; }
    void refreshStatusItemImage() override { journal_->record("statusItem.refreshImage"); }
    void closePopover() override { journal_->record("popover.close"); }
    void openMenuBarPopover() override { journal_->record("popover.open"); }

private:
    std::shared_ptr<CallJournal> journal_;
    bool mainWindowShown_ = false;
};

// A window that records being shown and closed under its name ("setupWindow 1").
class RecordingAuxiliaryWindow final : public AuxiliaryWindow {
public:
    RecordingAuxiliaryWindow(std::shared_ptr<CallJournal> journal, std::string name)
        : journal_(std::move(journal)), name_(std::move(name)) {}
    void close() override;
    void makeKeyAndOrderFront() override;
    const std::string& name() const { return name_; }
    bool isShown() const { return shown_; }

private:
    std::shared_ptr<CallJournal> journal_;
    std::string name_;
    bool shown_ = false;
};

// Makes recording windows, numbered in the order they were made, and keeps
// what the last of each kind was built with.
class RecordingShellWindowFactory final : public ShellWindowFactory {
public:
    explicit RecordingShellWindowFactory(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    std::shared_ptr<AuxiliaryWindow> makeSetupWindow(SetupWindowContent content) override;
    std::shared_ptr<AuxiliaryWindow> makeShortcutsWindow(ShortcutsWindowContent content) override;

    const SetupWindowContent& lastSetup() const { return lastSetup_; }
    const ShortcutsWindowContent& lastShortcuts() const { return lastShortcuts_; }

private:
    std::shared_ptr<CallJournal> journal_;
    int made_ = 0;
    SetupWindowContent lastSetup_;
    ShortcutsWindowContent lastShortcuts_;
};

class RecordingMediaKeyMonitor final : public MediaKeyMonitor {
public:
    explicit RecordingMediaKeyMonitor(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void start() override { journal_->record("mediaKeys.start"); }
    void stop() override { journal_->record("mediaKeys.stop"); }

private:
    std::shared_ptr<CallJournal> journal_;
};

class RecordingScrollMonitors final : public ScrollMonitors {
public:
    explicit RecordingScrollMonitors(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void install() override { journal_->record("scrollMonitors.install"); }

private:
    std::shared_ptr<CallJournal> journal_;
};

class RecordingInputActions final : public InputActions {
public:
    explicit RecordingInputActions(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void handleShortcut(ShortcutAction action) override;
    void handleMuteKey() override { journal_->record("input.muteKey"); }

private:
    std::shared_ptr<CallJournal> journal_;
};

// Every part above, recording into the one journal.
ShellParts recordingShellParts(const std::shared_ptr<CallJournal>& journal);

}  // namespace tembrel
