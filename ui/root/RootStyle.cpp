/*
 * Small helpers for the root views' look. They read the current theme from the icon and appearance
 * stores, resolve the colour scheme to draw in, and style a scroll area's vertical bar as a thin
 * handle with no arrows and no visible track.
 */
#include "ui/root/RootStyle.h"

#include <QScrollArea>
#include <QScrollBar>

#include "ui/common/FittingScrollArea.h"

namespace tembrel {

ThemeLook rootThemeLook(const RootViewInputs& inputs) {
    return ThemeLook::current(inputs.iconManager.get(), inputs.appearanceStore.get());
}

// An empty preferredScheme means the appearance follows the system, so the system's scheme is
// used.
ColorScheme effectiveColorScheme(const ThemeLook& look) { return look.preferredScheme.value_or(systemColorScheme()); }

void makeTransparent(QScrollArea* scroll) { makeSlimScrollView(scroll); }

void styleScrollIndicator(QScrollArea* scroll, ColorScheme scheme) {
    QColor handle = primaryColor(scheme);
    // The handle is the scheme's primary colour at 30% opacity when dark and 25% when light.
    handle.setAlphaF(scheme == ColorScheme::dark ? 0.3f : 0.25f);
    // The style sheet takes alpha as a fraction from 0 to 1, so alphaF is written as a decimal,
    // not as a 0–255 byte.
    const QString rgba = QStringLiteral("rgba(%1, %2, %3, %4)")
                             .arg(handle.red())
                             .arg(handle.green())
                             .arg(handle.blue())
                             .arg(static_cast<double>(handle.alphaF()));
    // Only the vertical bar is styled. Zero-height add/sub lines remove the arrows, and
    // transparent pages leave no track behind the handle.
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 3px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(rgba));
}

}  // namespace tembrel
