/*
 * Turns a press-and-move on the grip and icon into a single drag-start callback. A left press
 * records where it went down, a move far enough with the button held clears that point and fires
 * the callback, and a release clears it too. Because the point is cleared before the callback, one
 * press starts at most one drag.
 */
#include "ui/mixer/DragHandle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <utility>

#include "ui/common/AppIconView.h"
#include "ui/common/SymbolIcon.h"

namespace tembrel {

DragHandle::DragHandle(qreal iconOpacity, std::function<void()> onDragStart, QWidget* parent)
    : QWidget(parent), onDragStart_(std::move(onDragStart)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolIcon("line.3.horizontal", 9, SymbolIcon::Style::tertiary, this));
    icon_ = new AppIconView(20, iconOpacity, this);
    row->addWidget(icon_);
    setToolTip(tr("Drag to reorder"));
    setCursor(Qt::OpenHandCursor);
}

void DragHandle::setIcon(const std::optional<AppIcon>& icon) { icon_->setIcon(icon); }

void DragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
    // Manhattan distance from the press point: with a start distance of 10, a move by (6, 2) gives
    // 8 and does nothing, while a move by (7, 4) gives 11 and starts the drag.
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    pressedAt_.reset();
    if (onDragStart_) onDragStart_();
}

void DragHandle::mouseReleaseEvent(QMouseEvent*) { pressedAt_.reset(); }

}  // namespace tembrel
