/*
 * Builds every store the settings panel reads, all on one in-memory Preferences object and the
 * VirtualTime loop, and hands them out through config(). The fields are initialised in declaration
 * order, so iconManager, appearance, devices and the rest are constructed after the defaults,
 * icon, hardware and loginItems they take; moving a field above what it uses would give it an
 * unconstructed member. config() wires each panel callback to a counter or to the opened list,
 * which a test reads after driving the panel. The returned config holds raw pointers to settings
 * and noUpdates and lambdas capturing this, so the rig must outlive any panel built from it.
 */
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/FakeCaptureAccess.h"
#include "support/ShellFakes.h"
#include "support/VirtualTime.h"
#include "ui/settings/model/SettingsPanelInputs.h"

namespace tembrel::test {

class FakeUpdater final : public UpdaterController {
public:
    bool automatic = true;
    int checks = 0;
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    void checkForUpdates() override { ++checks; }
};

// Every store the settings panel shows, in memory on the virtual clock, with
// the callbacks counted.
struct SettingsRig {
    VirtualTime time;
    Preferences defaults;
    // Takes time.loop, so time has to be declared before it.
    SimulatedAudioHardware hardware{time.loop};
    std::shared_ptr<RecordingIcon> icon = std::make_shared<RecordingIcon>();
    std::shared_ptr<RecordingLoginItems> loginItems = std::make_shared<RecordingLoginItems>();
    std::shared_ptr<FakeCaptureAccess> capture = std::make_shared<FakeCaptureAccess>();
    std::shared_ptr<ScriptedListenEvents> listen = std::make_shared<ScriptedListenEvents>();
    std::shared_ptr<AppIconManager> iconManager = std::make_shared<AppIconManager>(defaults, icon);
    std::shared_ptr<AppearanceStore> appearance = std::make_shared<AppearanceStore>(defaults);
    // Made through OutputDeviceStore::create rather than make_shared; it needs hardware and
    // defaults already constructed, which their earlier declarations ensure.
    std::shared_ptr<OutputDeviceStore> devices = OutputDeviceStore::create(hardware, defaults, time.loop);
    std::shared_ptr<LaunchAtLoginManager> launchAtLogin = std::make_shared<LaunchAtLoginManager>(loginItems);
    std::shared_ptr<MenuBarIconStyleStore> iconStyle = std::make_shared<MenuBarIconStyleStore>(defaults);
    AppSettings settings{defaults};
    // Default-constructed and handed to config as its updater.
    UpdaterManager noUpdates;
    // Each counter starts at zero in a fresh rig and is bumped only by the matching config
    // callback.
    int setupOpened = 0;
    int restarts = 0;
    int shortcutsOpened = 0;
    int quits = 0;
    // Every URL given to openURL, in call order, with repeats kept.
    std::vector<std::string> opened;

    // window true sets the panel up as shown in a window, with troubleshooting shown and the menu
    // bar icon setting hidden; false gives the reverse.
    SettingsPanelConfig config(bool window) {
        SettingsPanelConfig c;
        c.iconManager = iconManager;
        c.appearanceStore = appearance;
        c.outputDeviceStore = devices;
        c.launchAtLoginManager = launchAtLogin;
        c.menuBarIconStyleStore = iconStyle;
        c.onOpenSetup = [this] { ++setupOpened; };
        c.onRestartApp = [this] { ++restarts; };
        c.showTroubleshooting = window;
        c.showMenuBarIconSetting = !window;
        c.settings = &settings;
        c.updater = &noUpdates;
        c.permissionSources = {capture, listen};
        c.onOpenShortcuts = [this] { ++shortcutsOpened; };
        c.onQuit = [this] { ++quits; };
        c.openURL = [this](const std::string& url) { opened.push_back(url); };
        c.donationURL = "https://example.test/donate";
        c.otherAppsURL = "https://example.test/apps";
        return c;
    }
};

}  // namespace tembrel::test
