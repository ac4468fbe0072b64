#include "ui/shell/PopoverWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "platform/desktop/PopoverPlacement.h"

namespace tembrel {

PopoverWindow::PopoverWindow(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Tembrel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void PopoverWindow::setPreferredContentSize(double width, double height) {
    preferredHeight_ = height;
    setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    if (isVisible()) place();
}

void PopoverWindow::show(std::optional<QRect> anchor) {
    anchor_ = anchor;
    pointer_ = QCursor::pos();
    place();
    QWidget::show();
    raise();
    activateWindow();
}

void PopoverWindow::close() {
    hide();
    // The controller releases it; a pending event may still name it.
    QWidget::close();
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    // Reaches here only when the control with the focus had no use for it
    // (an open picker list takes its own Escape first).
    if (event->matches(QKeySequence::Cancel)) {
        if (onEscape_) onEscape_();
        else QWidget::close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::place() {
    const QRect target = anchor_ ? *anchor_ : QRect(pointer_, QSize(1, 1));
    QScreen* screen = QGuiApplication::screenAt(target.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    move(popoverFrame(size(), anchor_, pointer_, screen->availableGeometry()).topLeft());
}

}  // namespace tembrel
