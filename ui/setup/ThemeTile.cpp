/*
 * Draws a theme choice as its application icon clipped to a rounded square, ringed in the theme's
 * accent while it is current, with a focus mark around the icon and the theme's capitalised name
 * below in the secondary colour. setCurrent only stores the flag and repaints. The size hint
 * leaves room for the icon, the ring and one line of text.
 */
#include "ui/setup/ThemeTile.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/appearance/AppImages.h"
#include "ui/common/FocusMark.h"
#include "ui/common/SharedAppImage.h"
#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

namespace {
constexpr int tileIconSize = 48;
constexpr int gap = 4;
}  // namespace

ThemeTile::ThemeTile(AppIconTheme theme, QWidget* parent) : QAbstractButton(parent), theme_(theme) {
    setText(QString::fromStdString(capitalizedThemeName(theme)));
    setFont(systemFont(10));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ThemeTile::setCurrent(bool current) {
    current_ = current;
    update();
}

QSize ThemeTile::sizeHint() const {
    // One point of room around the icon for the ring's outer half.
    return {std::max(tileIconSize + 2, textWidth(this, text())), tileIconSize + 2 + gap + fontMetrics().height()};
}

void ThemeTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred horizontally and 1 point down, which leaves the ring's outer half inside the widget.
    const QRectF icon((width() - tileIconSize) / 2.0, 1, tileIconSize, tileIconSize);
    QPainterPath shape;
    shape.addRoundedRect(icon, 10, 10);
    painter.save();
    painter.setClipPath(shape);
    const QPixmap pm =
        sharedAppImage(appIconImageName(theme_)).pixmap(QSize(tileIconSize, tileIconSize), devicePixelRatioF());
    painter.drawPixmap(icon.toRect(), pm);
    // Restoring drops the clip before the ring is stroked, so the ring's outer half is not cut
    // away.
    painter.restore();
    if (current_) {
        painter.setPen(QPen(accentQColor(theme_), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    paintFocusMark(painter, this, icon.adjusted(-1, -1, 1, 1), 11);
    painter.setPen(secondaryColor(colorSchemeOf(this)));
    painter.drawText(QRectF(0, icon.bottom() + 1 + gap, width(), fontMetrics().height()), Qt::AlignCenter, text());
}

}  // namespace tembrel
