#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "app/appearance/MenuBarIconStyleStore.h"
#include "app/permissions/PermissionSources.h"
#include "app/system/LaunchAtLoginManager.h"
#include "app/system/UpdaterManager.h"
#include "engine/settings/AppSettings.h"
#include "engine/devices/OutputDeviceStore.h"

namespace tembrel {

// What the settings panel is built with. The panel makes its own pair of
// permission objects from permissionSources. Any store may be absent (its
// controls then show their defaults and write nothing).
struct SettingsPanelConfig {
    std::shared_ptr<AppIconManager> iconManager;
    std::shared_ptr<AppearanceStore> appearanceStore;
    std::shared_ptr<OutputDeviceStore> outputDeviceStore;
    std::shared_ptr<LaunchAtLoginManager> launchAtLoginManager;
    std::shared_ptr<MenuBarIconStyleStore> menuBarIconStyleStore;
    std::function<void()> onOpenSetup;    // reopens the setup at its permissions step
    std::function<void()> onRestartApp;   // relaunches the program
    bool showTroubleshooting = false;     // the window's panel
    bool showMenuBarIconSetting = false;  // the popover's panel
    AppSettings* settings = nullptr;      // the program's; outlives the panel
    UpdaterManager* updater = nullptr;    // the program's; outlives the panel
    PermissionSources permissionSources;
    // Shows the keyboard-shortcuts window; without one the button does nothing.
    std::function<void()> onOpenShortcuts;
    // Ends the program; the widget asks the application to quit when empty.
    std::function<void()> onQuit;
    // Opens a web address; the widget uses the desktop's browser when empty.
    std::function<void(const std::string&)> openURL;
    // The support links' addresses (build-time constants; empty hides a link).
    std::string donationURL;
    std::string otherAppsURL;
    std::string updateFeedURL;
};

}  // namespace tembrel
