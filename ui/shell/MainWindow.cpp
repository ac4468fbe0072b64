/*
 * Hosts the main content in a window that hides when closed instead of being destroyed, so the
 * shell can show it again with its state. makeKeyAndOrderFront brings it back from minimized,
 * keeps it on screen and raises it. On each show, an accessory activation policy keeps it out of
 * the taskbar.
 */
#include "ui/shell/MainWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/desktop/TaskbarHint.h"
#include "platform/desktop/WindowPlacement.h"

namespace tembrel {

MainWindow::MainWindow(QWidget* content, std::shared_ptr<ApplicationShell> application)
    : application_(std::move(application)) {
    setWindowTitle(QStringLiteral("Tembrel"));
    // With delete-on-close off, Qt never deletes the window behind its owner's back.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    WindowPlacement::place(this, WindowPlacement::Sizing::resizable, QSize(contentWidth, contentHeight));
}

void MainWindow::makeKeyAndOrderFront() {
    // Restored from the taskbar, keeping it maximized when it was.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    WindowPlacement::keepOnScreen(this);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Kept for the next opening, with its state.
    event->ignore();
    hide();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Checked on every show, since the policy can differ between showings.
    if (application_->activationPolicy() == ActivationPolicy::accessory) setSkipTaskbar(windowHandle(), true);
}

}  // namespace tembrel
