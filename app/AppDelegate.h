#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppComponents.h"
#include "app/AppDisplayMode.h"
#include "app/AppServices.h"
#include "app/ShellParts.h"
#include "platform/core/Cancellable.h"
#include "platform/core/Published.h"

namespace tembrel {

// The composition root. Its initializer makes every store and manager in a
// fixed order; launching starts the engine and connects the six pipelines that
// keep the taps in step with the devices, the shortcuts and the tray icon, then
// shows the setup or the stored display mode; terminating stops the engine in
// a fixed order. A display mode or a finished setup stored from outside (a
// start that read the preferences before another program finished writing
// them) is taken as the launch would have: the setup closes and the stored
// mode applies. Main thread only.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr const char* setupCompleteKey = "Tembrel.setupComplete";
    static constexpr const char* displayModeKey = "Tembrel.displayMode";
    static constexpr Duration selectionRebuildDelay = std::chrono::milliseconds(300);
    static constexpr Duration systemDefaultDebounce = std::chrono::milliseconds(400);
    static constexpr Duration deviceSetDebounce = std::chrono::milliseconds(600);
    static constexpr Duration wakeDelay = std::chrono::seconds(2);

    static std::shared_ptr<AppDelegate> create(AppComponents& components);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // A second start of the program: the setup while it is unfinished, else
    // the main window or the tray popover, brought forward whatever their
    // state. Always answered true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    const std::shared_ptr<OutputDeviceStore>& outputDeviceStore() const { return outputDeviceStore_; }
    const std::shared_ptr<MasterVolumeStore>& masterVolumeStore() const { return masterVolumeStore_; }
    const std::shared_ptr<ProcessTapManager>& processTapManager() const { return processTapManager_; }
    const std::shared_ptr<MediaKeyMonitor>& mediaKeyMonitor() const { return mediaKeyMonitor_; }
    const std::shared_ptr<AppIconManager>& appIconManager() const { return appIconManager_; }
    const std::shared_ptr<AppearanceStore>& appearanceStore() const { return appearanceStore_; }
    const std::shared_ptr<LevelMeterStore>& levelMeterStore() const { return levelMeterStore_; }
    const std::shared_ptr<DonationStore>& donationStore() const { return donationStore_; }
    const std::shared_ptr<LaunchAtLoginManager>& launchAtLoginManager() const { return launchAtLoginManager_; }
    const std::shared_ptr<MenuBarIconStyleStore>& menuBarIconStyleStore() const { return menuBarIconStyleStore_; }
    const Published<AppDisplayMode>& displayMode() const { return displayMode_; }
    // Publishes the new mode, stores it and, once the setup is complete,
    // applies it on the loop's next turn. The same mode again does nothing.
    void setDisplayMode(AppDisplayMode mode);
    AppServices& services() const { return *services_; }
    Preferences& defaults() const { return defaults_; }
    // The views' open-setup callback: the setup window at its permissions step.
    void openSetupAction();
    // Closes the tray popover, as a click outside it does (Escape in it).
    void closePopover();

    static std::set<std::string> deviceUIDSet(const std::vector<OutputDevice>& devices);

    // Shows a new setup window (closing the one shown before), with a taskbar
    // entry also in tray mode.
    void showSetupWindow(bool startAtPermissions);
    // The setup's finish callback: marks it complete, closes its window and
    // applies the display mode.
    void finishSetup();
    // Closes the popover, then shows the keyboard-shortcuts window, made on
    // first use with the theme current then.
    void showShortcutsWindow();
    // Builds the main menu once; launching calls it first.
    void buildMainMenu();
    // The main menu's two items of the delegate.
    void shortcutsMenuAction();
    void checkForUpdatesMenuAction();
    const std::shared_ptr<AuxiliaryWindow>& setupWindow() const { return setupWindow_; }
    const std::shared_ptr<AuxiliaryWindow>& shortcutsWindow() const { return shortcutsWindow_; }

private:
    explicit AppDelegate(AppComponents& components);

    void connectDevicePipelines();
    void connectShortcutsPipeline();
    void connectMenuBarIconPipeline();
    void handleSelectedDeviceChange();
    void handleSystemDefaultOutputChange();
    void rebuildTaps();
    static void applyShortcutsEnabled(AppServices& services, bool enabled);
    void refreshStatusItemImage();
    void displayModeChanged(AppDisplayMode previous);
    void applyDisplayModeSoon();
    // Closes the setup window and applies the display mode.
    void endSetup();
    void reloadStoredDisplay();

    // The first ten are made once by the initializer and never replaced.
    std::shared_ptr<OutputDeviceStore> outputDeviceStore_;
    std::shared_ptr<MasterVolumeStore> masterVolumeStore_;
    std::shared_ptr<ProcessTapManager> processTapManager_;
    std::shared_ptr<MediaKeyMonitor> mediaKeyMonitor_;
    std::shared_ptr<AppIconManager> appIconManager_;
    std::shared_ptr<AppearanceStore> appearanceStore_;
    std::shared_ptr<LevelMeterStore> levelMeterStore_;
    std::shared_ptr<DonationStore> donationStore_;
    std::shared_ptr<LaunchAtLoginManager> launchAtLoginManager_;
    std::shared_ptr<MenuBarIconStyleStore> menuBarIconStyleStore_;
    Published<AppDisplayMode> displayMode_{AppDisplayMode::window};
    CancellableBag cancellables_;
    std::shared_ptr<AuxiliaryWindow> setupWindow_;      // the setup window last shown
    std::shared_ptr<AuxiliaryWindow> shortcutsWindow_;  // made once, then reused

    Preferences& defaults_;
    RunLoop& loop_;
    PassthroughSubject<Void>& didWake_;
    ShellParts shell_;
    AppServices* services_ = nullptr;  // the shared services; they outlive the delegate
    bool launched_ = false;            // the launch has shown the setup or applied the mode
    bool displayApplied_ = false;      // the display mode applies: the setup is complete
    Cancellable reloading_;
};

// Runs the main queue's pending work once, then launches. The device store
// publishes its first list on a later turn; with that turn run first, the
// pipelines connect after the initial list (and after a missing stored
// selection was reverted), so launching rebuilds nothing.
void launchAfterPendingWork(AppDelegate& delegate, RunLoop& loop);

}  // namespace tembrel
