#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/VirtualTime.h"
#include "ui/settings/model/SettingsPanelInputs.h"

namespace tembrel::test {

class RecordingIcon final : public ApplicationIcon {
public:
    bool hasImage(const std::string&) const override { return true; }
    void setIcon(const std::string& name) override { set.push_back(name); }
    std::vector<std::string> set;
};

// A login-item service whose state the test changes behind the program's back.
class ScriptedLoginItems final : public LoginItemService {
public:
    LoginItemStatus current = LoginItemStatus::notRegistered;
    std::vector<std::string> calls;
    LoginItemStatus status() const override { return current; }
    std::optional<std::string> registerApp() override {
        calls.push_back("register");
        current = LoginItemStatus::enabled;
        return std::nullopt;
    }
    std::optional<std::string> unregisterApp() override {
        calls.push_back("unregister");
        current = LoginItemStatus::notRegistered;
        return std::nullopt;
    }
};

class FixedCaptureAccess final : public AudioCaptureAccess {
public:
    AudioCaptureAccessState state = AudioCaptureAccessState::unknown;
    AudioCaptureAccessState captureAccess() const override { return state; }
    void requestCaptureAccess(std::function<void(bool)>) override {}
};

class FixedListenEvents final : public ListenEventAccess {
public:
    bool observable = false;
    bool preflight() const override { return observable; }
    void request() override {}
};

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
    SimulatedAudioHardware hardware{time.loop};
    std::shared_ptr<RecordingIcon> icon = std::make_shared<RecordingIcon>();
    std::shared_ptr<ScriptedLoginItems> loginItems = std::make_shared<ScriptedLoginItems>();
    std::shared_ptr<FixedCaptureAccess> capture = std::make_shared<FixedCaptureAccess>();
    std::shared_ptr<FixedListenEvents> listen = std::make_shared<FixedListenEvents>();
    std::shared_ptr<AppIconManager> iconManager = std::make_shared<AppIconManager>(defaults, icon);
    std::shared_ptr<AppearanceStore> appearance = std::make_shared<AppearanceStore>(defaults);
    std::shared_ptr<OutputDeviceStore> devices = OutputDeviceStore::create(hardware, defaults, time.loop);
    std::shared_ptr<LaunchAtLoginManager> launchAtLogin = std::make_shared<LaunchAtLoginManager>(loginItems);
    std::shared_ptr<MenuBarIconStyleStore> iconStyle = std::make_shared<MenuBarIconStyleStore>(defaults);
    AppSettings settings{defaults};
    UpdaterManager noUpdates;
    int setupOpened = 0;
    int restarts = 0;
    int shortcutsOpened = 0;
    int quits = 0;
    std::vector<std::string> opened;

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
