/*
 * Paints a card inset by shadowMargins from the widget's edge, drawing the shadow in that margin
 * first and the card's fill and stroke over it. The constructor adds these margins to the padding
 * as contents margins, so layouts place the content inside the card.
 */
#include "ui/common/CardBackground.h"

#include <QPainter>
#include <QPainterPath>

namespace tembrel {

CardBackground::CardBackground(int padding, QWidget* parent) : QWidget(parent) {
    setContentsMargins(shadowMargins() + QMargins(padding, padding, padding, padding));
}

QMargins CardBackground::shadowMargins() {
    const int r = static_cast<int>(shadowRadius);
    const int dy = static_cast<int>(shadowOffsetY);
    // With radius 10 and offset 3 the margins are 10, 7, 10 and 13 (left, top, right, bottom), so
    // the shadow reaches further below the card than above it.
    return {r, r - dy, r, r + dy};
}

QRectF CardBackground::cardRect() const { return QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins())); }

void CardBackground::paintEvent(QPaintEvent*) {
    const bool dark = colorScheme() == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();

    // The shadow: rings growing outwards with falling opacity approximate a
    // blur of the card's shape, offset downwards.
    const qreal shadowOpacity = dark ? 0.25 : 0.05;
    const int steps = 10;
    painter.setPen(Qt::NoPen);
    // Rings are drawn outermost first so that each smaller, darker ring paints over the last. At i
    // = 10 the ring grows by 10 with falloff 1 − 10/11 ≈ 0.09; at i = 1 it grows by 1 with falloff
    // ≈ 0.91.
    for (int i = steps; i >= 1; --i) {
        const qreal grow = shadowRadius * i / steps;
        const qreal falloff = 1.0 - static_cast<qreal>(i) / (steps + 1);
        QColor c(Qt::black);
        c.setAlphaF(static_cast<float>(shadowOpacity * falloff * falloff * 2.2 / steps));
        painter.setBrush(c);
        const QRectF r = card.adjusted(-grow, -grow + shadowOffsetY, grow, grow + shadowOffsetY);
        painter.drawRoundedRect(r, cornerRadius + grow, cornerRadius + grow);
    }

    QPainterPath shape;
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, dark ? QColor::fromRgbF(0.155f, 0.155f, 0.175f) : QColor(Qt::white));
    QColor stroke = dark ? QColor(Qt::white) : QColor(Qt::black);
    stroke.setAlphaF(dark ? 0.07f : 0.06f);
    QPen pen(stroke, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

}  // namespace tembrel
