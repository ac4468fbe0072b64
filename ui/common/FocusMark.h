#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace tembrel {

// The mark of the control that has the keyboard focus: a ring in the theme's
// accent colour (the view tree's tint) just inside `shape`, a rounded
// rectangle with corners of `radius` (half its height for a capsule or a
// circle). Paints nothing while the control does not have the focus, so a
// control calls it from every paint.
void paintFocusMark(QPainter& painter, const QWidget* control, const QRectF& shape, qreal radius);

// The same along the control's whole rectangle.
void paintFocusMark(QPainter& painter, const QWidget* control, qreal radius);

}  // namespace tembrel
