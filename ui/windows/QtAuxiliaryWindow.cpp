/*
 * Wraps a top-level widget through a QPointer, so every method does nothing once the widget has
 * been deleted elsewhere.
 */
#include "ui/windows/QtAuxiliaryWindow.h"

#include "platform/desktop/WindowPlacement.h"

namespace tembrel {

QtAuxiliaryWindow::QtAuxiliaryWindow(QWidget* window) : window_(window) {}

QtAuxiliaryWindow::~QtAuxiliaryWindow() {
    if (window_) {
        window_->hide();
        // Hidden now, while the deletion waits for the event loop.
        window_->deleteLater();
    }
}

void QtAuxiliaryWindow::close() {
    if (window_) window_->close();
}

void QtAuxiliaryWindow::makeKeyAndOrderFront() {
    if (!window_) return;
    // Restored first, because show() alone leaves a minimised window minimised.
    if (window_->isMinimized()) window_->showNormal();
    WindowPlacement::keepOnScreen(window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace tembrel
