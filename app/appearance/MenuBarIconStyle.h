#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tembrel {

// How the tray icon looks: our own artwork, or a plain speaker.
enum class MenuBarIconStyle { branded, generic };

inline constexpr std::array<MenuBarIconStyle, 2> allMenuBarIconStyles = {MenuBarIconStyle::branded,
                                                                         MenuBarIconStyle::generic};

constexpr std::string_view rawValue(MenuBarIconStyle style) {
    switch (style) {
        case MenuBarIconStyle::branded: return "branded";
        case MenuBarIconStyle::generic: return "generic";
    }
    return "branded";
}

constexpr std::optional<MenuBarIconStyle> menuBarIconStyleFromRawValue(std::string_view raw) {
    for (MenuBarIconStyle style : allMenuBarIconStyles)
        if (rawValue(style) == raw) return style;
    return std::nullopt;
}

// The branded image, drawn at 18 x 18 as a mask the tray tints.
inline constexpr std::string_view menuBarImageName = "MenuBarIcon";
inline constexpr int menuBarIconSize = 18;
// The plain speaker symbol of the generic style.
inline constexpr std::string_view genericMenuBarSymbolName = "speaker.wave.2.fill";

}  // namespace tembrel
