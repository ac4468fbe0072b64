#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QFont>

class QWidget;

namespace tembrel {

enum class ColorScheme { light, dark };

// The colour theme a view is drawn in: the theme's name as the artwork names
// it ("Blue", "Green", "Red"), its accent colour, and the colour scheme the
// user chose (none: follow the system).
struct ThemeLook {
    std::string themeName = "Blue";
    QColor accent{QColor::fromRgbF(0.2f, 0.55f, 0.95f)};
    std::optional<ColorScheme> preferredScheme;

    // "blue", "green" or "red"; anything else is blue.
    static ThemeLook named(const std::string& theme, std::optional<ColorScheme> scheme = std::nullopt);
};

// Gives a view tree the palette of a colour scheme, with the accent colour as
// its tint (the highlight role). Children inherit it.
void applyColorScheme(QWidget* widget, ColorScheme scheme, const QColor& accent);
// The scheme the widget's palette shows: dark when its window colour is dark.
ColorScheme colorSchemeOf(const QWidget* widget);
// The system's scheme, from the application's palette.
ColorScheme systemColorScheme();
QColor tintOf(const QWidget* widget);

// The hierarchical foreground styles.
QColor primaryColor(ColorScheme scheme, qreal opacity = 1);
QColor secondaryColor(ColorScheme scheme);
QColor tertiaryColor(ColorScheme scheme);

// The system font at a size in logical pixels (the design's points).
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);

}  // namespace tembrel
