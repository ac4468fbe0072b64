/*
 * Paints the card's background as a rounded rectangle in the control-background colour of the
 * widget's current colour scheme. setFilled switches that painting on or off and asks for a
 * repaint, and the constructor's padding becomes the contents margins.
 */
#include "ui/setup/SetupCard.h"

#include <QPainter>
#include <QPainterPath>

namespace tembrel {

QColor controlBackgroundColor(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor::fromRgbF(0.17f, 0.17f, 0.19f) : QColor(Qt::white);
}

SetupCard::SetupCard(int padding, QWidget* parent) : QWidget(parent) {
    setContentsMargins(padding, padding, padding, padding);
}

void SetupCard::setFilled(bool filled) {
    filled_ = filled;
    update();
}

void SetupCard::paintEvent(QPaintEvent*) {
    // Unfilled, nothing is drawn, so the parent's background shows through behind the content.
    if (!filled_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, controlBackgroundColor(colorSchemeOf(this)));
}

}  // namespace tembrel
