/*
 * Draws a rounded push button itself instead of through the style. Its height, padding, font size
 * and corner radius follow its control size. Prominent buttons are filled with the tint and have
 * white text; the others get a faint black or white wash and a hairline border. minimumSizeHint
 * equals sizeHint, so layouts keep the whole title.
 */
#include "ui/common/AdaptiveButton.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/common/FocusMark.h"
#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

AdaptiveButton::AdaptiveButton(const QString& title, bool prominent, ControlSize size, QWidget* parent)
    : QPushButton(title, parent), prominent_(prominent), size_(size) {
    setFont(systemFont(size == ControlSize::small ? 11 : 13));
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int AdaptiveButton::height() const {
    switch (size_) {
        case ControlSize::small: return 20;
        case ControlSize::regular: return 24;
        case ControlSize::large: return 30;
    }
    return 24;
}

QSize AdaptiveButton::sizeHint() const {
    const int pad = size_ == ControlSize::small ? 8 : 12;
    // A small button whose title measures 40 asks for 40 + 2×8 = 56 wide by 20 high.
    return {textWidth(this, text()) + 2 * pad, height()};
}

QSize AdaptiveButton::minimumSizeHint() const { return sizeHint(); }

void AdaptiveButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel border stroke inside the widget instead of straddling
    // its edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = size_ == ControlSize::large ? 8 : 6;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);

    QColor fill;
    QColor textColor;
    if (prominent_) {
        fill = tintOf(this);
        if (isDown()) fill = fill.darker(118);
        textColor = Qt::white;
    } else {
        fill = dark ? QColor(255, 255, 255, isDown() ? 60 : 38) : QColor(0, 0, 0, isDown() ? 34 : 16);
        textColor = primaryColor(scheme);
    }
    // Disabling halves the alpha after the pressed shading is chosen, so a light idle wash of
    // alpha 16 becomes 8.
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.5f);
        textColor = tertiaryColor(scheme);
    }
    painter.fillPath(shape, fill);
    if (!prominent_) {
        painter.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 28), 1));
        painter.drawPath(shape);
    }
    if (focusPolicy() != Qt::NoFocus) paintFocusMark(painter, this, radius);
    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace tembrel
