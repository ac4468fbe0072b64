#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <functional>
#include <string_view>

#include "platform/workspace/RunningApplication.h"

class QPainter;

namespace tembrel {

// What the HUD draws with but does not own: the symbols come from the views'
// registry (the program passes it in), the accent from the current theme.
struct VolumeHUDArtwork {
    // Draws a named symbol fitted into the rectangle, in the colour.
    std::function<void(QPainter&, const QRectF&, std::string_view, const QColor&)> paintSymbol;
    // The accent colour of the current theme, asked for on every paint.
    std::function<QColor()> themeColor;
    // An application's icon at the size; empty when it has none. When unset,
    // the icon theme (or the image file the icon names) is asked.
    std::function<QPixmap(const AppIcon&, QSize)> iconPixmap;
};

}  // namespace tembrel
