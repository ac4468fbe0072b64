#pragma once

#include <memory>

#include "app/DeferredDisplayViews.h"
#include "app/DisplayModeController.h"
#include "app/QtApplicationShell.h"
#include "app/QtDismissSources.h"
#include "platform/audio/sim/SimulatedCaptureAccess.h"
#include "platform/desktop/X11DesktopWatcher.h"
#include "tests/app/DelegateRig.h"
#include "tests/app/GrantedListening.h"
#include "ui/shell/DelegateSettingsPanel.h"
#include "ui/shell/WidgetDisplayViews.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtShellWindowFactory.h"

namespace tembrel::test {

// What the program wires its delegate with on a desktop: the real main menu,
// windows, display modes (with a tray the test chooses), the X server's clicks
// outside, and the views.
struct WidgetShell {
    std::shared_ptr<QtMainMenu> menu = std::make_shared<QtMainMenu>();
    std::shared_ptr<DeferredDisplayViews> views = std::make_shared<DeferredDisplayViews>();
    std::shared_ptr<QtApplicationShell> application = std::make_shared<QtApplicationShell>();
    std::shared_ptr<DisplayModeController> controller;
    std::shared_ptr<const PermissionSources> permissions = std::make_shared<const PermissionSources>(
        PermissionSources{std::make_shared<SimulatedCaptureAccess>(), std::make_shared<GrantedListening>()});

    // Makes the rig's delegate with these parts (its preferences set before).
    void create(DelegateRig& rig, std::shared_ptr<StatusItemProvider> tray) {
        controller = DisplayModeController::create(
            {views, application, std::move(tray), std::make_shared<QtDismissSources>(X11DesktopWatcher::open()),
             [] { return MenuBarIconStyle::branded; }},
            rig.vt.loop);
        rig.shell.mainMenu = menu;
        rig.shell.windows = std::make_shared<QtShellWindowFactory>(*permissions, menu);
        rig.shell.displayMode = controller;
        rig.create();
        views->setTarget(std::make_shared<WidgetDisplayViews>(rig.delegate, application,
                                                              delegateSettingsPanelMaker(rig.delegate, permissions)));
    }
};

}  // namespace tembrel::test
