#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QFont>
#include <QPalette>

#include "app/appearance/AppIconTheme.h"

class QWidget;

namespace tembrel {

class AppIconManager;
class AppearanceStore;

enum class ColorScheme { light, dark };

// The colour theme a view is drawn in: the theme (its artwork), its accent
// colour, and the colour scheme the user chose (none: follow the system).
struct ThemeLook {
    AppIconTheme theme = AppIconTheme::blue;
    QColor accent;
    std::optional<ColorScheme> preferredScheme;

    static ThemeLook of(AppIconTheme theme, std::optional<ColorScheme> scheme = std::nullopt);
    // By raw value ("blue", "green", "red"); anything else is blue.
    static ThemeLook named(const std::string& theme, std::optional<ColorScheme> scheme = std::nullopt);
    // The stores' theme and appearance as they are now; without the stores,
    // blue and following the system.
    static ThemeLook current(const AppIconManager* icons, const AppearanceStore* appearance);
};

// Gives a view tree the palette of a colour scheme, with the accent colour as
// its tint (the highlight role). Children inherit it.
void applyColorScheme(QWidget* widget, ColorScheme scheme, const QColor& accent);
// The scheme the widget's palette shows: dark when its window colour is dark.
ColorScheme colorSchemeOf(const QWidget* widget);
// The system's scheme: from the desktop's palette while the application shows
// another (the user's appearance choice), else from the application's palette.
ColorScheme systemColorScheme();
// Kept by whoever gives the application a palette other than the desktop's;
// none when the application's palette is the desktop's again.
void setDesktopPalette(std::optional<QPalette> palette);
QColor tintOf(const QWidget* widget);

// The hierarchical foreground styles.
QColor primaryColor(ColorScheme scheme, qreal opacity = 1);
QColor secondaryColor(ColorScheme scheme);
QColor tertiaryColor(ColorScheme scheme);

// The system font at a size in logical pixels (the design's points).
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);

}  // namespace tembrel
