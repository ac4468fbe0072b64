/*
 * Paints a theme's artwork: a rounded square with a top-to-bottom gradient from a lighter to a
 * darker shade of the accent, and the white speaker symbol inset on top.
 */
#include "ui/common/ThemeArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/common/SymbolRegistry.h"

namespace tembrel {

QPixmap themeArtwork(const ThemeLook& look, int size, qreal devicePixelRatio) {
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, size, size);
    QPainterPath shape;
    // The corner radius scales with size: at 64 the tile is inset 1 pixel and rounded by about
    // 14.7.
    shape.addRoundedRect(tile.adjusted(1, 1, -1, -1), size * 0.23, size * 0.23);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, look.accent.lighter(125));
    fill.setColorAt(1, look.accent.darker(115));
    painter.fillPath(shape, fill);
    const qreal inset = size * 0.2;
    SymbolRegistry::paint(painter, tile.adjusted(inset, inset, -inset, -inset), "speaker.wave.2.fill", Qt::white);
    return pm;
}

}  // namespace tembrel
