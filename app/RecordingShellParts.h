#pragma once

#include <memory>

#include "app/CallJournal.h"
#include "app/ShellParts.h"

namespace tembrel {

// Stand-ins that only record that they were called, into one shared journal:
// what the program runs with until the views provide these parts.
class RecordingMainMenu final : public MainMenu {
public:
    explicit RecordingMainMenu(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void build() override { journal_->record("mainMenu.build"); }

private:
    std::shared_ptr<CallJournal> journal_;
};

class RecordingDisplayModePresenter final : public DisplayModePresenter {
public:
    explicit RecordingDisplayModePresenter(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void applyDisplayMode(AppDisplayMode mode) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void showMainWindow() override;
    bool hasVisibleWindows() const override { return mainWindowShown_; }
    void refreshStatusItemImage() override { journal_->record("statusItem.refreshImage"); }

private:
    std::shared_ptr<CallJournal> journal_;
    bool mainWindowShown_ = false;
};

class RecordingSetupWindowPresenter final : public SetupWindowPresenter {
public:
    explicit RecordingSetupWindowPresenter(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    void showSetupWindow(bool startAtPermissions) override;

private:
    std::shared_ptr<CallJournal> journal_;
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
