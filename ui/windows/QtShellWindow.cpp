/*
 * Wraps a top-level widget behind the shell's window interface: close, bring to front, and a
 * centring helper. The wrapper ends the widget's life, hiding it and scheduling deleteLater when
 * destroyed; every member that uses window_ checks it first.
 */
#include "ui/windows/QtShellWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace tembrel {

QtShellWindow::QtShellWindow(QWidget* window) : window_(window) {}

QtShellWindow::~QtShellWindow() {
    if (window_) {
        window_->hide();
        window_->deleteLater();
    }
}

void QtShellWindow::close() {
    if (window_) window_->close();
}

void QtShellWindow::makeKeyAndOrderFront() {
    if (!window_) return;
    // A minimized window is restored first, since show and raise alone leave it minimized.
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void QtShellWindow::centreOnScreen(QWidget* window) {
    window->adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    // Example: a 400×300 window on a free area centred at (960, 520) moves to (760, 370).
    window->move(free.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace tembrel
