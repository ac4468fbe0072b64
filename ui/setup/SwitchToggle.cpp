/*
 * Paints a checkable button as a pill-shaped track with a white round knob, which sits at the
 * trailing end when checked. The track takes the tint when checked and a faint translucent grey or
 * white otherwise, at half opacity while disabled. A focus mark is drawn on top.
 */
#include "ui/setup/SwitchToggle.h"

#include <QPainter>

#include "ui/common/FocusMark.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

SwitchToggle::SwitchToggle(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    const bool dark = colorSchemeOf(this) == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the antialiased edge inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? tintOf(this) : (dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 30));
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The knob is 3 points shorter than the track, leaving 1.5 points above and below. At the 32 ×
    // 18 hint the track is 17 high and the knob 14, with x = 2 when off and 31.5 − 1.5 − 14 = 16
    // when on.
    const qreal knob = track.height() - 3;
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    // A translucent black disc half a point lower acts as the knob's shadow.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, track.top() + 2.0, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    paintFocusMark(painter, this, height() / 2.0);
}

}  // namespace tembrel
