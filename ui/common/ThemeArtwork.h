#pragma once

#include <QPixmap>

#include "ui/common/ViewTheme.h"

namespace tembrel {

// The artwork of a colour theme ("Overlay-Blue", "-Green", "-Red"): a rounded
// tile in the theme's accent colour with the speaker mark, drawn at any size.
QPixmap themeArtwork(const ThemeLook& look, int size, qreal devicePixelRatio = 1);

}  // namespace tembrel
