#pragma once

#include <memory>

#include "app/ShellParts.h"
#include "app/permissions/PermissionSources.h"

namespace tembrel {

class QtMainMenu;

// Builds the setup and keyboard-shortcuts windows with their views, each
// with the main menu's bar, centred and kept on the screen, not yet shown. Each setup view makes its
// own permission objects from the sources.
class QtShellWindowFactory final : public ShellWindowFactory {
public:
    explicit QtShellWindowFactory(PermissionSources permissions, std::shared_ptr<QtMainMenu> mainMenu = nullptr);

    std::shared_ptr<AuxiliaryWindow> makeSetupWindow(SetupWindowContent content) override;
    std::shared_ptr<AuxiliaryWindow> makeShortcutsWindow(ShortcutsWindowContent content) override;

private:
    PermissionSources permissions_;
    std::shared_ptr<QtMainMenu> mainMenu_;
};

}  // namespace tembrel
