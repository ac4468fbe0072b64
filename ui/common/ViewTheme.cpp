/*
 * Turns the app's theme choice into colours and applies them to widgets. ThemeLook gathers the
 * theme, its accent and the user's scheme preference. applyColorScheme writes a palette onto a
 * widget tree, and the rest read it back: colorSchemeOf judges light or dark from the window
 * colour, tintOf returns the highlight, and the foreground styles are black or white at falling
 * opacities. systemColorScheme depends on setDesktopPalette being called whenever the
 * application's palette is replaced.
 */
#include "ui/common/ViewTheme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <cmath>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppImages.h"
#include "app/appearance/AppearanceStore.h"

namespace tembrel {

ThemeLook ThemeLook::of(AppIconTheme theme, std::optional<ColorScheme> scheme) {
    return {theme, accentQColor(theme), scheme};
}

ThemeLook ThemeLook::named(const std::string& theme, std::optional<ColorScheme> scheme) {
    // Unknown or empty raw values fall back to blue.
    return of(appIconThemeFromRawValue(theme).value_or(AppIconTheme::blue), scheme);
}

ThemeLook ThemeLook::current(const AppIconManager* icons, const AppearanceStore* appearance) {
    std::optional<ColorScheme> scheme;
    if (appearance) {
        switch (appearance->mode().value()) {
            // The system mode leaves the scheme empty, which means following the system.
            case AppearanceMode::system: break;
            case AppearanceMode::light: scheme = ColorScheme::light; break;
            case AppearanceMode::dark: scheme = ColorScheme::dark; break;
        }
    }
    // A null icon store gives blue; a null appearance store gives no scheme preference.
    return of(icons ? icons->currentTheme().value() : AppIconTheme::blue, scheme);
}

void applyColorScheme(QWidget* widget, ColorScheme scheme, const QColor& accent) {
    const bool dark = scheme == ColorScheme::dark;
    QPalette p;
    const QColor window = dark ? QColor::fromRgbF(0.1f, 0.1f, 0.11f) : QColor::fromRgbF(0.95f, 0.95f, 0.965f);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, dark ? QColor::fromRgbF(0.2f, 0.2f, 0.22f) : QColor(Qt::white));
    p.setColor(QPalette::AlternateBase, dark ? QColor::fromRgbF(0.24f, 0.24f, 0.26f) : QColor(244, 244, 246));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, tertiaryColor(scheme));
    p.setColor(QPalette::Button, dark ? QColor::fromRgbF(0.24f, 0.24f, 0.26f) : QColor(Qt::white));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::ToolTipBase, dark ? QColor(50, 50, 54) : QColor(255, 255, 240));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, dark ? QColor(90, 90, 96) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, dark ? QColor(70, 70, 76) : QColor(230, 230, 234));
    p.setColor(QPalette::Mid, dark ? QColor(60, 60, 66) : QColor(200, 200, 205));
    p.setColor(QPalette::Dark, dark ? QColor(30, 30, 33) : QColor(160, 160, 165));
    p.setColor(QPalette::Shadow, Qt::black);
    // These disabled overrides come after the settings made for all groups, which would otherwise
    // overwrite them.
    p.setColor(QPalette::Disabled, QPalette::WindowText, tertiaryColor(scheme));
    p.setColor(QPalette::Disabled, QPalette::Text, tertiaryColor(scheme));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, tertiaryColor(scheme));
    widget->setPalette(p);
}

ColorScheme colorSchemeOf(const QWidget* widget) {
    // The threshold is lightness 0.5: the dark window colour above, about 0.1, reads as dark, and
    // the light one, about 0.95, reads as light.
    return widget->palette().color(QPalette::Window).lightnessF() < 0.5f ? ColorScheme::dark : ColorScheme::light;
}

namespace {
std::optional<QPalette>& desktopPalette() {
    // Empty until setDesktopPalette stores a palette.
    static std::optional<QPalette> palette;
    return palette;
}
}  // namespace

ColorScheme systemColorScheme() {
    // Without a stored palette, the application's palette is taken to be the desktop's.
    const QPalette palette = desktopPalette().value_or(QApplication::palette());
    return palette.color(QPalette::Window).lightnessF() < 0.5f ? ColorScheme::dark : ColorScheme::light;
}

void setDesktopPalette(std::optional<QPalette> palette) { desktopPalette() = std::move(palette); }

QColor tintOf(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

QColor primaryColor(ColorScheme scheme, qreal opacity) {
    QColor c = scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
    // Primary is slightly translucent: alpha 0.85 on black or 0.88 on white, scaled by the
    // opacity.
    c.setAlphaF(static_cast<float>(opacity * (scheme == ColorScheme::dark ? 0.88 : 0.85)));
    return c;
}

QColor secondaryColor(ColorScheme scheme) { return primaryColor(scheme, 0.58); }
QColor tertiaryColor(ColorScheme scheme) { return primaryColor(scheme, 0.32); }

QFont systemFont(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Pixel sizes keep the design's logical points whatever the screen's DPI.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

}  // namespace tembrel
