/*
 * Implements the application shell on top of Qt. The activation policy is stored here and applied
 * as taskbar hints on top-level windows. The shell can also bring the last eligible window
 * forward, and it answers the screen height and the process id from Qt.
 */
#include "app/QtApplicationShell.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/desktop/TaskbarHint.h"

namespace tembrel {

void QtApplicationShell::setActivationPolicy(ActivationPolicy policy) {
    policy_ = policy;
    // Hidden widgets and widgets without a native window handle are left alone.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Tool windows (the popover) never have a taskbar entry.
        if (widget->isVisible() && !(widget->windowFlags() & Qt::Tool) && widget->windowHandle())
            setSkipTaskbar(widget->windowHandle(), policy == ActivationPolicy::accessory);
    }
}

void QtApplicationShell::activateIgnoringOtherApps() {
    // The window shown last comes to the front and takes the focus.
    QWidget* target = nullptr;
    // Each match overwrites target, so the last visible non-popup entry in Qt's top-level list is
    // the one chosen.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && !(widget->windowFlags() & Qt::Popup)) target = widget;
    }
    // If any visible window already has the focus, nothing is raised, even when it is not target.
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return;
    if (target) {
        target->raise();
        target->activateWindow();
    }
}

std::optional<double> QtApplicationShell::visibleScreenHeight(std::optional<QRect> near) const {
    // The screen under the centre of near is used. Without near, or when that point lies off every
    // screen, the primary screen is used instead; the result is empty only when there is no screen
    // at all.
    QScreen* screen = near ? QGuiApplication::screenAt(near->center()) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->availableGeometry().height();
}

std::int64_t QtApplicationShell::ownProcessId() const { return QCoreApplication::applicationPid(); }

}  // namespace tembrel
