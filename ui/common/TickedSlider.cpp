/*
 * A horizontal slider that only paints value_, which setValue alone changes. Pointer positions go
 * through the model, are snapped, and are handed to the callback. Press, move and release share
 * dragging_ and grabOffset_: a knob press records an offset, a track press reports at once.
 */
#include "ui/common/TickedSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

#include "ui/common/ViewTheme.h"

namespace tembrel {

TickedSlider::TickedSlider(float lower, float upper, float snapThreshold, std::function<void(float)> onChange,
                           QWidget* parent)
    : QWidget(parent), model_{lower, upper, snapThreshold}, onChange_(std::move(onChange)), value_(lower) {
    setFixedHeight(fixedHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TickedSlider::setValue(float value) {
    // NaN never equals itself, so this extra test stops a repeated NaN from causing repaints.
    if (value == value_ || (std::isnan(value) && std::isnan(value_))) return;
    value_ = value;
    update();
}

void TickedSlider::report(double x) {
    // valueAt maps x across the widget width, and snapped applies the model's snap threshold
    // before the value is reported.
    const float v = model_.snapped(model_.valueAt(x, width()));
    if (onChange_) onChange_(v);
}

bool TickedSlider::isOnKnob(double x) const {
    // Half a point of slack around the drawn knob, for the antialiased edge.
    return std::fabs(x - model_.knobX(value_, width())) <= knobRadius + 0.5;
}

void TickedSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    const double x = event->position().x();
    // The offset is reset on every press, so a track press reports the pointer itself and not an
    // offset left from an earlier drag.
    grabOffset_ = 0;
    if (isOnKnob(x)) {
        // With the knob at 60 and a press at 63, the offset is -3. A move to 73 then reports the
        // value at 70, keeping the knob under the same point.
        grabOffset_ = model_.knobX(value_, width()) - x;
        return;
    }
    report(x);
}

void TickedSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    report(event->position().x() + grabOffset_);
}

void TickedSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TickedSlider::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    const bool dark = scheme == ColorScheme::dark;
    const double w = width();
    const double h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    if (const auto tick = model_.tickCentre(w, h)) {
        QColor c = secondaryColor(scheme);
        c.setAlphaF(c.alphaF() * 0.5f);
        painter.fillRect(QRectF(tick->x - TickedSliderModel::tickWidth / 2, tick->y - TickedSliderModel::tickHeight / 2,
                                TickedSliderModel::tickWidth, TickedSliderModel::tickHeight),
                         c);
    }

    // The track sits 2 pixels below the centre.
    const double trackY = h / 2 + 2;
    const double trackH = 4;
    const double x0 = TickedSliderModel::inset;
    const double x1 = w - TickedSliderModel::inset;
    const double knob = model_.knobX(value_, w);
    QPainterPath track;
    track.addRoundedRect(QRectF(x0 - 2, trackY - trackH / 2, x1 - x0 + 4, trackH), 2, 2);
    painter.fillPath(track, dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
    QPainterPath filled;
    // The filled part runs from the track start to the knob centre, with the same 2-pixel overhang
    // as the track.
    filled.addRoundedRect(QRectF(x0 - 2, trackY - trackH / 2, knob - x0 + 4, trackH), 2, 2);
    painter.fillPath(filled, isEnabled() ? tintOf(this) : tertiaryColor(scheme));

    const double r = knobRadius;
    painter.setPen(QPen(dark ? QColor(0, 0, 0, 90) : QColor(0, 0, 0, 45), 0.8));
    painter.setBrush(dark ? QColor(220, 220, 224) : QColor(Qt::white));
    painter.drawEllipse(QPointF(knob, trackY), r, r);
}

}  // namespace tembrel
