#include "app/DisplayModeController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/appearance/AppImages.h"
#include "platform/core/Log.h"

namespace tembrel {

std::shared_ptr<DisplayModeController> DisplayModeController::create(Parts parts, RunLoop& loop) {
    return std::shared_ptr<DisplayModeController>(new DisplayModeController(std::move(parts), loop));
}

DisplayModeController::DisplayModeController(Parts parts, RunLoop& loop) : parts_(std::move(parts)), loop_(loop) {}

void DisplayModeController::applyDisplayMode(AppDisplayMode mode) {
    // The setup window, when shown, is left as it is in either mode.
    switch (mode) {
        case AppDisplayMode::menuBar:
            if (mainWindow_) mainWindow_->orderOut();
            parts_.application->setActivationPolicy(ActivationPolicy::accessory);
            installStatusItem();
            break;
        case AppDisplayMode::window:
            trayWatch_.cancel();
            standingIn_ = false;
            removeStatusItem();
            parts_.application->setActivationPolicy(ActivationPolicy::regular);
            showMainWindow();
            break;
    }
}

void DisplayModeController::setActivationPolicy(ActivationPolicy policy) {
    parts_.application->setActivationPolicy(policy);
}

bool DisplayModeController::hasVisibleWindows() const { return mainWindow_ && mainWindow_->isVisible(); }

void DisplayModeController::installStatusItem() {
    if (statusItem_) return;
    // For as long as the tray mode lasts: a tray may come, and go again.
    watchTray();
    if (!parts_.statusItems->isAvailable()) {
        standInForTray();
        return;
    }
    standingIn_ = false;
    statusItem_ = parts_.statusItems->makeStatusItem();
    statusItem_->setToolTip(QStringLiteral("Tembrel"));
    refreshStatusItemImage();
    std::weak_ptr<DisplayModeController> weak = shared_from_this();
    statusItem_->onActivated = [weak] {
        if (auto self = weak.lock()) self->toggleMenuBarPopover();
    };
    statusItem_->setVisible(true);
}

void DisplayModeController::standInForTray() {
    // Invisible would leave no way in: the window stands in for the tray.
    if (!standingIn_)
        logLine(
            "Tembrel: no system tray to show the icon in; showing the main "
            "window until one appears");
    standingIn_ = true;
    parts_.application->setActivationPolicy(ActivationPolicy::regular);
    showMainWindow();
}

void DisplayModeController::watchTray() {
    if (trayWatch_.isActive()) return;
    std::weak_ptr<DisplayModeController> weak = shared_from_this();
    trayWatch_ = parts_.statusItems->watchAvailability([weak] {
        // Not inside the watcher's own signal: what follows may end the watch.
        if (auto self = weak.lock()) {
            self->loop_.async([weak] {
                if (auto later = weak.lock()) later->trayMayHaveChanged();
            });
        }
    });
}

void DisplayModeController::trayMayHaveChanged() {
    // The window mode has ended the watch since.
    if (!trayWatch_.isActive()) return;
    if (statusItem_) {
        if (statusItem_->hasHost()) return;
        logLine("Tembrel: the system tray showing the icon has gone");
        removeStatusItem();
    }
    if (parts_.statusItems->isAvailable()) {
        if (standingIn_) logLine("Tembrel: a system tray appeared; the icon takes the main window's place");
        // Also where the icon's tray went while one of another kind stays.
        applyDisplayMode(AppDisplayMode::menuBar);
    } else if (!standingIn_) {
        standInForTray();
    }
}

void DisplayModeController::removeStatusItem() {
    removePopoverDismissMonitors();
    if (popover_) {
        popover_->close();
        popover_.reset();
    }
    lastOutsideClick_.reset();
    if (!statusItem_) return;
    // The icon's own click may have led here: it goes from the tray now, and
    // from memory once that click has been handled.
    statusItem_->setVisible(false);
    loop_.async([retired = std::shared_ptr<StatusItem>(std::move(statusItem_))] {});
}

void DisplayModeController::refreshStatusItemImage() {
    if (!statusItem_) return;
    const MenuBarIconStyle style = parts_.iconStyle ? parts_.iconStyle() : MenuBarIconStyle::branded;
    // The branded image is a mask the panel's colour fills; the speaker symbol
    // stands in when there is no branded image.
    const bool branded = style == MenuBarIconStyle::branded && hasAppImage("MenuBarIcon");
    statusItem_->setImage(menuBarIcon(branded ? MenuBarIconStyle::branded : MenuBarIconStyle::generic), branded);
}

double DisplayModeController::popoverMaximumHeight(std::optional<double> visibleScreenHeight) {
    if (!visibleScreenHeight) return popoverHeightLimit;
    return std::max(popoverMinimumHeight, std::min(*visibleScreenHeight - screenMargin, popoverHeightLimit));
}

void DisplayModeController::toggleMenuBarPopover() {
    if (!statusItem_) return;
    const std::optional<TimePoint> outsideClick = std::exchange(lastOutsideClick_, std::nullopt);
    if (popover_ && popover_->isShown()) {
        removePopoverDismissMonitors();
        popover_->close();
        popover_.reset();
        return;
    }
    // The press on the icon closed it already, as a click outside.
    if (outsideClick && loop_.now() - *outsideClick <= clickMergeInterval) return;
    openPopover();
}

void DisplayModeController::openMenuBarPopover() {
    if (!statusItem_) {
        // The window stands in for the tray.
        showMainWindow();
        return;
    }
    if (popover_ && popover_->isShown()) {
        parts_.application->activateIgnoringOtherApps();
        return;
    }
    openPopover();
}

void DisplayModeController::openPopover() {
    parts_.views->recordOpen();
    const std::optional<QRect> anchor = statusItem_->geometry();
    const double maxHeight = popoverMaximumHeight(parts_.application->visibleScreenHeight(anchor));

    // The height callback reaches the popover it belongs to, weakly, once it
    // exists.
    auto target = std::make_shared<std::weak_ptr<ShellPopover>>();
    std::shared_ptr<DisplayModeController> self = shared_from_this();
    std::shared_ptr<ShellPopover> popover = parts_.views->makePopover(
        maxHeight, [self, target](double height) { self->popoverHeightChanged(height, *target); });
    *target = popover;
    const double height = lastPopoverHeight_ ? std::min(maxHeight, *lastPopoverHeight_) : maxHeight;
    popover->setPreferredContentSize(popoverWidth, height);
    if (popover_ && popover_ != popover) popover_->close();
    popover_ = std::move(popover);
    // Watching before it shows: a click the moment it appears still closes it.
    installPopoverDismissMonitors();
    popover_->show(anchor);
    parts_.application->activateIgnoringOtherApps();
}

void DisplayModeController::popoverHeightChanged(double height, std::weak_ptr<ShellPopover> popover) {
    // Never inside the layout pass that measured it.
    std::weak_ptr<DisplayModeController> weak = shared_from_this();
    loop_.async([weak, height, popover = std::move(popover)] {
        if (auto self = weak.lock()) self->applyPopoverHeight(height, popover);
    });
}

void DisplayModeController::applyPopoverHeight(double height, const std::weak_ptr<ShellPopover>& popover) {
    lastPopoverHeight_ = height;
    const std::shared_ptr<ShellPopover> target = popover.lock();
    if (!target) return;
    if (std::abs(target->preferredContentHeight() - height) > heightThreshold)
        target->setPreferredContentSize(popoverWidth, height);
}

void DisplayModeController::closeLater() {
    std::weak_ptr<DisplayModeController> weak = shared_from_this();
    loop_.async([weak] {
        if (auto self = weak.lock()) self->closePopover();
    });
}

void DisplayModeController::installPopoverDismissMonitors() {
    removePopoverDismissMonitors();
    std::weak_ptr<DisplayModeController> weak = shared_from_this();
    DismissSources& sources = *parts_.dismissal;
    dismissMonitors_.push_back(sources.watchClicksOutside([weak](QPoint position) {
        auto self = weak.lock();
        if (!self) return;
        // A click on the tray icon is the icon's own: it toggles the popover
        // itself. Where its place is unknown, the icon's click may follow.
        if (self->statusItem_) {
            const std::optional<QRect> icon = self->statusItem_->geometry();
            if (icon && icon->contains(position)) return;
            if (!icon) self->lastOutsideClick_ = self->loop_.now();
        }
        self->closeLater();
    }));
    auto close = [weak] {
        if (auto self = weak.lock()) self->closeLater();
    };
    dismissObservers_.push_back(sources.watchApplicationInactive(close));
    dismissObservers_.push_back(sources.watchDesktopChanges(close));
    dismissObservers_.push_back(sources.watchWindowActivations([weak](std::optional<std::int64_t> pid) {
        auto self = weak.lock();
        if (!self) return;
        // Our own windows becoming active keep it open; a window without a pid
        // closes it.
        if (pid && *pid == self->parts_.application->ownProcessId()) return;
        self->closeLater();
    }));
}

void DisplayModeController::removePopoverDismissMonitors() {
    dismissMonitors_.clear();
    dismissObservers_.clear();
}

void DisplayModeController::closePopover() {
    removePopoverDismissMonitors();
    if (popover_) {
        popover_->close();
        popover_.reset();
    }
}

void DisplayModeController::showMainWindow() {
    if (!mainWindow_ || !mainWindow_->isVisible()) parts_.views->recordOpen();
    if (!mainWindow_) mainWindow_ = parts_.views->makeMainWindow();
    if (!mainWindow_->isKey()) parts_.application->activateIgnoringOtherApps();
    mainWindow_->makeKeyAndOrderFront();
}

}  // namespace tembrel
