/*
 * Returns a factory that builds a settings panel from the delegate's stores and services plus the
 * inputs the caller passes. The factory keeps only a weak pointer to the delegate and gives
 * nullptr once the delegate is gone. The permission sources are copied into each panel's config
 * when that panel is made.
 */
#include "ui/shell/DelegateSettingsPanel.h"

#include "app/AppDelegate.h"
#include "app/system/UpdaterManager.h"
#include "app/system/WebLinks.h"
#include "platform/system/BundleInfo.h"
#include "ui/settings/SettingsPanel.h"

namespace tembrel {

SettingsPanelMaker delegateSettingsPanelMaker(std::weak_ptr<AppDelegate> weak,
                                              std::shared_ptr<const PermissionSources> permissions) {
    return [weak, permissions](const SettingsPanelInputs& inputs, QWidget* parent) -> QWidget* {
        const auto delegate = weak.lock();
        // A caller of the factory must cope with a null panel here.
        if (!delegate) return nullptr;
        SettingsPanelConfig config;
        config.iconManager = delegate->appIconManager();
        config.appearanceStore = delegate->appearanceStore();
        config.outputDeviceStore = delegate->outputDeviceStore();
        config.launchAtLoginManager = delegate->launchAtLoginManager();
        config.menuBarIconStyleStore = delegate->menuBarIconStyleStore();
        config.onOpenSetup = inputs.onOpenSetup;
        config.onRestartApp = inputs.onRestartApp;
        config.showTroubleshooting = inputs.showTroubleshooting;
        config.showMenuBarIconSetting = inputs.showMenuBarIconSetting;
        config.settings = &delegate->services().settings();
        config.updater = &delegate->services().updater();
        config.permissionSources = *permissions;
        // Locks again at click time instead of capturing the delegate, so an open panel does not
        // keep the delegate alive.
        config.onOpenShortcuts = [weak] {
            if (const auto d = weak.lock()) d->showShortcutsWindow();
        };
        config.donationURL = donationPageURL();
        config.otherAppsURL = otherAppsPageURL();
        // Read from the main bundle info each time a panel is built.
        config.updateFeedURL = BundleInfo::main().textOrEmpty(BundleInfo::updateFeedURLKey);
        return new SettingsPanel(std::move(config), parent);
    };
}

}  // namespace tembrel
