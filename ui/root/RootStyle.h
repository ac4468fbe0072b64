#pragma once

#include "ui/common/ViewTheme.h"
#include "ui/root/RootViewInputs.h"

class QScrollArea;

namespace tembrel {

// The look the root views draw in, from the theme and appearance stores.
ThemeLook rootThemeLook(const RootViewInputs& inputs);
// The chosen scheme, or the system's when the appearance follows the system.
ColorScheme effectiveColorScheme(const ThemeLook& look);
// A scroll area that shows what is behind it and keeps its bar out of the way.
void makeTransparent(QScrollArea* scroll);
// A slim scroll indicator in the scheme's secondary colour, on no track of its own.
void styleScrollIndicator(QScrollArea* scroll, ColorScheme scheme);

}  // namespace tembrel
