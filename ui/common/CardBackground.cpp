#include "ui/common/CardBackground.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace tembrel {

CardBackground::CardBackground(int padding, QWidget* parent)
    : QWidget(parent), shadow_(new QGraphicsDropShadowEffect(this)) {
    setContentsMargins(padding, padding, padding, padding);
    shadow_->setOffset(0, 3);
    shadow_->setBlurRadius(20);  // a blur of radius 10 on each side
    setGraphicsEffect(shadow_);
    updateShadow();
}

void CardBackground::paintEvent(QPaintEvent*) {
    const bool dark = colorScheme() == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, cornerRadius, cornerRadius);
    painter.fillPath(shape, dark ? QColor::fromRgbF(0.155f, 0.155f, 0.175f) : QColor(Qt::white));
    QColor stroke = dark ? QColor(Qt::white) : QColor(Qt::black);
    stroke.setAlphaF(dark ? 0.07f : 0.06f);
    QPen pen(stroke, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(shape);
}

void CardBackground::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) updateShadow();
    QWidget::changeEvent(event);
}

void CardBackground::updateShadow() {
    QColor c(Qt::black);
    c.setAlphaF(colorScheme() == ColorScheme::dark ? 0.25f : 0.05f);
    shadow_->setColor(c);
}

}  // namespace tembrel
