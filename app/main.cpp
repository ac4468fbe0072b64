#include <QPainter>
#include <memory>

#include "app/AppDelegate.h"
#include "app/Program.h"
#include "app/system/UpdaterManager.h"
#include "app/system/WebLinks.h"
#include "platform/system/BundleInfo.h"
#include "ui/common/AppIconImage.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/shell/AppearancePalette.h"
#include "ui/shell/WidgetDisplayViews.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtShellWindowFactory.h"

namespace {

// The settings panel in the headers' settings, with the delegate's stores;
// its "Keyboard Shortcuts…" button opens the delegate's window.
tembrel::SettingsPanelMaker settingsPanelMaker(std::weak_ptr<tembrel::AppDelegate> weak,
                                               std::shared_ptr<const tembrel::PermissionSources> permissions) {
    return [weak, permissions](const tembrel::SettingsPanelInputs& inputs, QWidget* parent) -> QWidget* {
        const auto delegate = weak.lock();
        if (!delegate) return nullptr;
        tembrel::SettingsPanelConfig config;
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
        config.onOpenShortcuts = [weak] {
            if (const auto d = weak.lock()) d->showShortcutsWindow();
        };
        config.donationURL = tembrel::donationPageURL();
        config.otherAppsURL = tembrel::otherAppsPageURL();
        config.updateFeedURL = tembrel::BundleInfo::main().textOrEmpty(tembrel::BundleInfo::updateFeedURLKey);
        return new tembrel::SettingsPanel(std::move(config), parent);
    };
}

}  // namespace

int main(int argc, char** argv) {
    tembrel::ProgramViews views;
    views.hudArtwork.paintSymbol = [](QPainter& painter, const QRectF& rect, std::string_view name,
                                      const QColor& color) { tembrel::SymbolRegistry::paint(painter, rect, name, color); };
    views.hudArtwork.iconPixmap = [](const tembrel::AppIcon& icon, QSize size) {
        return tembrel::appIconPixmap(icon, size.width(), 2);
    };
    // Known once the program has chosen its back ends, before the views are made.
    auto permissions = std::make_shared<tembrel::PermissionSources>();
    // The main menu and the setup and keyboard-shortcuts windows.
    views.fillShellParts = [permissions](tembrel::ShellParts& parts, const tembrel::PermissionSources& sources) {
        *permissions = sources;
        auto menu = std::make_shared<tembrel::QtMainMenu>();
        parts.mainMenu = menu;
        parts.windows = std::make_shared<tembrel::QtShellWindowFactory>(sources, menu);
    };
    views.makeDisplayViews = [permissions](const std::shared_ptr<tembrel::AppDelegate>& delegate,
                                           std::shared_ptr<tembrel::ApplicationShell> application) {
        return std::make_shared<tembrel::WidgetDisplayViews>(delegate, std::move(application),
                                                             settingsPanelMaker(delegate, permissions));
    };
    views.attach = [](const std::shared_ptr<tembrel::AppDelegate>& delegate) {
        // Lives as long as the process, like the delegate.
        new tembrel::AppearancePalette(delegate->appearanceStore(), delegate->appIconManager());
    };
    return tembrel::runProgram(argc, argv, views);
}
