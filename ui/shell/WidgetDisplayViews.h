#pragma once

#include <memory>

#include "app/AppDelegate.h"
#include "app/DisplayParts.h"
#include "app/system/Relaunch.h"
#include "ui/root/RootViewInputs.h"

namespace tembrel {

// Makes the main window and the tray popover with the views of the delegate's
// stores: the window root view and the popover content.
class WidgetDisplayViews final : public DisplayViews {
public:
    // Restarts the program, or says why it cannot; by default restartApp,
    // ending Qt's loop.
    using Restart = std::function<RestartOutcome()>;

    WidgetDisplayViews(std::shared_ptr<AppDelegate> delegate, std::shared_ptr<ApplicationShell> application,
                       SettingsPanelMaker makeSettingsPanel, Restart restart = {});

    std::unique_ptr<ShellWindow> makeMainWindow() override;
    std::unique_ptr<ShellPopover> makePopover(double maxHeight,
                                              std::function<void(double)> onPreferredHeightChange) override;
    void recordOpen() override;

    // What both views are built with; callbacks hold the delegate weakly.
    RootViewInputs rootInputs() const;

private:
    std::weak_ptr<AppDelegate> delegate_;
    std::shared_ptr<ApplicationShell> application_;
    SettingsPanelMaker makeSettingsPanel_;
    Restart restart_;
};

}  // namespace tembrel
