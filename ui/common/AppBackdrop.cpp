/*
 * Paints the backdrop through the static paint. The widget's paintEvent calls it with its stored
 * scheme and accent, and other views can call it for their own rectangle. Each setter stores its
 * value and schedules a repaint.
 */
#include "ui/common/AppBackdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace tembrel {

namespace {
QColor withOpacity(QColor c, qreal opacity) {
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}
}  // namespace

AppBackdrop::AppBackdrop(ColorScheme colorScheme, QColor accentColor, bool isPopover, QWidget* parent)
    : QWidget(parent), colorScheme_(colorScheme), accentColor_(accentColor), isPopover_(isPopover) {
    // The base fill covers the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AppBackdrop::setColorScheme(ColorScheme scheme) {
    colorScheme_ = scheme;
    update();
}

void AppBackdrop::setAccentColor(const QColor& accent) {
    accentColor_ = accent;
    update();
}

void AppBackdrop::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, const QColor& accent) {
    const bool dark = scheme == ColorScheme::dark;
    // save and restore leave the caller's painter state unchanged when paint is used beneath other
    // content.
    painter.save();
    painter.fillRect(rect, dark ? QColor::fromRgbF(0.1f, 0.1f, 0.11f) : QColor::fromRgbF(0.95f, 0.95f, 0.965f));

    QLinearGradient band(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    band.setColorAt(0, withOpacity(accent, dark ? 0.2 : 0.12));
    band.setColorAt(1, withOpacity(accent, 0));
    // The band fills only the top half. It fades from the accent at 0.2 opacity in dark mode, or
    // 0.12 in light mode, to transparent at the middle.
    painter.fillRect(QRectF(rect.topLeft(), QSizeF(rect.width(), rect.height() / 2)), band);

    // Left-to-right layout: the trailing corner is the right one.
    QRadialGradient glow(rect.bottomRight(), glowRadius);
    glow.setColorAt(0, withOpacity(accent, dark ? 0.14 : 0.08));
    glow.setColorAt(1, withOpacity(accent, 0));
    painter.fillRect(rect, glow);
    painter.restore();
}

void AppBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), colorScheme_, accentColor_);
}

}  // namespace tembrel
