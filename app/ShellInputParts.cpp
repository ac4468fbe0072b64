/*
 * Builds the shortcut actions and the tray-scroll handling from the delegate's stores when bind
 * runs, and forwards input to them. Before bind every forwarding call does nothing. The
 * status-button rectangle lives in a shared slot that the scroll's geometry reads each time, so
 * the tray can set or replace it after bind. install attaches the scroll event filter to the
 * application.
 */
#include "app/ShellInputParts.h"

#include <QCoreApplication>
#include <QCursor>

#include "app/AppDelegate.h"
#include "app/input/StatusItemScrollFilter.h"
#include "app/input/TapManagerControls.h"

namespace tembrel {

ShellInputParts::ShellInputParts(std::shared_ptr<VolumeHUD> hud)
    : hud_(std::move(hud)), statusButtonRect_(std::make_shared<std::function<std::optional<ScreenRect>()>>()) {}

ShellInputParts::~ShellInputParts() = default;

// Must run before install, which does nothing while scroll_ is unset.
void ShellInputParts::bind(const AppDelegate& delegate) {
    actions_ = std::make_unique<ShortcutActions>(
        std::make_shared<ProcessTapManagerControls>(delegate.processTapManager()), delegate.masterVolumeStore(),
        delegate.services().presets(), hud_);
    StatusItemScroll::Geometry geometry;
    // Capturing the slot rather than its current function lets later calls of setStatusButtonRect
    // take effect.
    geometry.statusButtonRect = [rect = statusButtonRect_]() -> std::optional<ScreenRect> {
        return *rect ? (*rect)() : std::nullopt;
    };
    geometry.mouseLocation = [] {
        // QCursor::pos gives global screen coordinates, which are converted to doubles for
        // ScreenPoint.
        const QPoint p = QCursor::pos();
        return ScreenPoint{static_cast<double>(p.x()), static_cast<double>(p.y())};
    };
    ShortcutActions* actions = actions_.get();
    scroll_ = std::make_shared<StatusItemScroll>(delegate.services().settings(), delegate.masterVolumeStore(),
                                                 [actions] { actions->showOutputVolumeHUD(); }, std::move(geometry));
}

void ShellInputParts::handleShortcut(ShortcutAction action) {
    if (actions_) actions_->handleShortcut(action);
}

void ShellInputParts::handleMuteKey() {
    if (actions_) actions_->handleMuteKey();
}

void ShellInputParts::install() {
    // Returns early when already installed, before bind, or when there is no application object.
    // The filter is parented to the application, which deletes it.
    if (filter_ || !scroll_ || !QCoreApplication::instance()) return;
    filter_ = new StatusItemScrollFilter(scroll_, QCoreApplication::instance());
    filter_->install();
}

bool ShellInputParts::handleTrayScroll(int delta, std::string_view orientation) {
    // Returns false before bind; after bind, whether the scroll handled the event.
    return scroll_ && scroll_->handleTrayScroll(delta, orientation);
}

void ShellInputParts::setStatusButtonRect(std::function<std::optional<ScreenRect>()> rect) {
    *statusButtonRect_ = std::move(rect);
}

}  // namespace tembrel
