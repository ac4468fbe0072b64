#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/DisplayParts.h"
#include "app/appearance/MenuBarIconStyle.h"
#include "platform/core/Cancellable.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/StatusItem.h"

namespace tembrel {

// Shows the program in its display mode: the main window with a taskbar
// entry, or the tray icon whose click opens the mixer as a popover that the
// desktop's events dismiss. Main thread only; deferred work holds it weakly.
class DisplayModeController final : public DisplayModePresenter,
                                    public std::enable_shared_from_this<DisplayModeController> {
public:
    static constexpr double popoverWidth = 360;
    static constexpr double popoverHeightLimit = 640;
    static constexpr double screenMargin = 40;
    // Below this the mixer is unusable; a tiny screen scrolls the popover
    // instead.
    static constexpr double popoverMinimumHeight = 200;
    static constexpr double heightThreshold = 0.5;
    // A click outside that closed the popover and the tray icon's own click
    // arriving this soon after are one click: hosts that hit-test the icon
    // themselves never say where it is, so the press on it looks like one
    // outside.
    static constexpr Duration clickMergeInterval = std::chrono::milliseconds(500);

    struct Parts {
        std::shared_ptr<DisplayViews> views;
        std::shared_ptr<ApplicationShell> application;
        std::shared_ptr<StatusItemProvider> statusItems;
        std::shared_ptr<DismissSources> dismissal;
        // The tray icon's style as stored now.
        std::function<MenuBarIconStyle()> iconStyle;
    };

    static std::shared_ptr<DisplayModeController> create(Parts parts, RunLoop& loop);

    void applyDisplayMode(AppDisplayMode mode) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void showMainWindow() override;
    bool hasVisibleWindows() const override;
    void refreshStatusItemImage() override;
    void openMenuBarPopover() override;

    // Without a tray the window stands in, and the icon moves to a tray that
    // comes later; a tray that goes leaves the window in the icon's place.
    void installStatusItem();
    // Hides the icon at once and releases it on a later turn.
    void removeStatusItem();
    void toggleMenuBarPopover();
    void closePopover() override;
    void popoverHeightChanged(double height, std::weak_ptr<ShellPopover> popover);
    void applyPopoverHeight(double height, const std::weak_ptr<ShellPopover>& popover);
    void installPopoverDismissMonitors();
    void removePopoverDismissMonitors();

    // The popover's largest height for a screen of this usable height.
    static double popoverMaximumHeight(std::optional<double> visibleScreenHeight);

    StatusItem* statusItem() const { return statusItem_.get(); }
    ShellPopover* popover() const { return popover_.get(); }
    ShellWindow* mainWindow() const { return mainWindow_.get(); }
    std::optional<double> lastPopoverHeight() const { return lastPopoverHeight_; }
    std::size_t dismissMonitorCount() const { return dismissMonitors_.size() + dismissObservers_.size(); }
    // Whether the window stands in for a tray that is not there.
    bool isWaitingForTray() const { return standingIn_; }

private:
    DisplayModeController(Parts parts, RunLoop& loop);
    // Closes on a later turn, never inside the handler that saw the event.
    void closeLater();
    void openPopover();
    void standInForTray();
    void watchTray();
    void trayMayHaveChanged();

    Parts parts_;
    RunLoop& loop_;
    std::unique_ptr<ShellWindow> mainWindow_;
    std::unique_ptr<StatusItem> statusItem_;
    std::shared_ptr<ShellPopover> popover_;
    // The click watcher, and the three observers of the desktop.
    std::vector<std::unique_ptr<DismissMonitor>> dismissMonitors_;
    std::vector<std::unique_ptr<DismissMonitor>> dismissObservers_;
    std::optional<double> lastPopoverHeight_;
    // When a click outside closed the popover while the icon's place was unknown.
    std::optional<TimePoint> lastOutsideClick_;
    Cancellable trayWatch_;
    bool standingIn_ = false;
};

}  // namespace tembrel
