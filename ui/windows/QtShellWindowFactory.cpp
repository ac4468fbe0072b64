/*
 * Builds the setup and keyboard-shortcuts windows from the shell's content structs and returns
 * each wrapped in a QtAuxiliaryWindow, not yet shown. Both paths make the widget, attach the main
 * menu when one was given, then place the window with fixed sizing.
 */
#include "ui/windows/QtShellWindowFactory.h"

#include "platform/desktop/WindowPlacement.h"
#include "ui/common/ViewTheme.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtAuxiliaryWindow.h"
#include "ui/windows/SetupWindow.h"
#include "ui/windows/ShortcutsWindow.h"

namespace tembrel {

QtShellWindowFactory::QtShellWindowFactory(PermissionSources permissions, std::shared_ptr<QtMainMenu> mainMenu)
    : permissions_(std::move(permissions)), mainMenu_(std::move(mainMenu)) {}

std::shared_ptr<AuxiliaryWindow> QtShellWindowFactory::makeSetupWindow(SetupWindowContent content) {
    SetupViewInputs inputs;
    inputs.iconManager = std::move(content.iconManager);
    inputs.appearanceStore = std::move(content.appearanceStore);
    inputs.launchAtLoginManager = std::move(content.launchAtLoginManager);
    inputs.startAtPermissions = content.startAtPermissions;
    // The display-mode getter, setter and change source go to the view as one binding.
    inputs.displayMode = SetupDisplayModeBinding{std::move(content.getDisplayMode), std::move(content.setDisplayMode),
                                                 std::move(content.displayModeChanges)};
    inputs.onFinish = std::move(content.onFinish);
    inputs.settings = content.settings;
    // Copied rather than moved, so that each later setup window gets the same sources.
    inputs.permissionSources = permissions_;
    auto* window = new SetupWindow(std::move(inputs));
    // Without a main menu the window simply has no bar.
    if (mainMenu_) mainMenu_->attachTo(window);
    WindowPlacement::place(window, WindowPlacement::Sizing::fixed);
    return std::make_shared<QtAuxiliaryWindow>(window);
}

std::shared_ptr<AuxiliaryWindow> QtShellWindowFactory::makeShortcutsWindow(ShortcutsWindowContent content) {
    // hotKeys and settings are dereferenced, so the content must carry non-null pointers.
    auto* window =
        new ShortcutsWindow(*content.hotKeys, *content.settings, ThemeLook::of(content.theme).accent);
    if (mainMenu_) mainMenu_->attachTo(window);
    WindowPlacement::place(window, WindowPlacement::Sizing::fixed);
    return std::make_shared<QtAuxiliaryWindow>(window);
}

}  // namespace tembrel
