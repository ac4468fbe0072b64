/*
 * Draws the focus ring with the painter's state saved and restored, so callers can draw it in the
 * middle of their paint.
 */
#include "ui/common/FocusMark.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "ui/common/ViewTheme.h"

namespace tembrel {

namespace {
constexpr qreal ringWidth = 2;
}

void paintFocusMark(QPainter& painter, const QWidget* control, const QRectF& shape, qreal radius) {
    if (!control->hasFocus()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(tintOf(control), ringWidth));
    const qreal inset = ringWidth / 2;
    const QRectF ring = shape.adjusted(inset, inset, -inset, -inset);
    // The radius is clamped and never negative: a capsule 20 high with radius 10 gives a ring 18
    // high and r = min(9, 9, …) = 9.
    const qreal r = std::max<qreal>(0, std::min({radius - inset, ring.width() / 2, ring.height() / 2}));
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

void paintFocusMark(QPainter& painter, const QWidget* control, qreal radius) {
    paintFocusMark(painter, control, QRectF(control->rect()), radius);
}

}  // namespace tembrel
