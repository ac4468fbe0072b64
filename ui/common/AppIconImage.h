#pragma once

#include <optional>

#include <QPixmap>

#include "platform/workspace/RunningApplication.h"

namespace tembrel {

// An application's icon at a size in logical pixels: an absolute path is an
// image file, any other name an icon of the desktop's icon theme. A null
// pixmap when there is none; callers then draw the "app.dashed" symbol.
QPixmap appIconPixmap(const std::optional<AppIcon>& icon, int size, qreal devicePixelRatio = 1);

}  // namespace tembrel
