#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tembrel {

// The colour theme: the accent of every themed view and the application icon.
enum class AppIconTheme { blue, green, red };

inline constexpr std::array<AppIconTheme, 3> allAppIconThemes = {AppIconTheme::blue, AppIconTheme::green,
                                                                 AppIconTheme::red};

constexpr std::string_view rawValue(AppIconTheme theme) {
    switch (theme) {
        case AppIconTheme::blue: return "blue";
        case AppIconTheme::green: return "green";
        case AppIconTheme::red: return "red";
    }
    return "blue";
}

// Exact, case-sensitive match of a raw value ("Red" is no theme).
constexpr std::optional<AppIconTheme> appIconThemeFromRawValue(std::string_view raw) {
    for (AppIconTheme theme : allAppIconThemes)
        if (rawValue(theme) == raw) return theme;
    return std::nullopt;
}

// An sRGB colour, components 0...1, opaque.
struct ThemeAccentColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const ThemeAccentColor&) const = default;
};

constexpr ThemeAccentColor accentColor(AppIconTheme theme) {
    switch (theme) {
        case AppIconTheme::blue: return {0.2, 0.55, 0.95};
        case AppIconTheme::green: return {0.3, 0.72, 0.32};
        case AppIconTheme::red: return {0.95, 0.38, 0.38};
    }
    return {0.2, 0.55, 0.95};
}

// "Blue", "Green", "Red": the raw value with a capital first letter.
std::string capitalizedThemeName(AppIconTheme theme);
// The application icon of the theme: "AppIcon-Blue" ...
std::string appIconImageName(AppIconTheme theme);
// The theme artwork of the headers, the prompt and the swatches: "Overlay-Blue" ...
std::string overlayImageName(AppIconTheme theme);

}  // namespace tembrel
