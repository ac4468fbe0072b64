#include "ui/windows/QtAuxiliaryWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace tembrel {

QtAuxiliaryWindow::QtAuxiliaryWindow(QWidget* window) : window_(window) {}

QtAuxiliaryWindow::~QtAuxiliaryWindow() {
    if (window_) {
        window_->hide();
        window_->deleteLater();
    }
}

void QtAuxiliaryWindow::close() {
    if (window_) window_->close();
}

void QtAuxiliaryWindow::makeKeyAndOrderFront() {
    if (!window_) return;
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void QtAuxiliaryWindow::centreOnScreen(QWidget* window) {
    window->adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    window->move(free.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace tembrel
