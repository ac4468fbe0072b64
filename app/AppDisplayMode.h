#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tembrel {

// How the program shows itself: a normal window, or the tray icon with its popover.
enum class AppDisplayMode { window, menuBar };

inline constexpr std::array<AppDisplayMode, 2> allAppDisplayModes = {AppDisplayMode::window,
                                                                     AppDisplayMode::menuBar};

constexpr std::string_view rawValue(AppDisplayMode mode) {
    switch (mode) {
        case AppDisplayMode::window: return "window";
        case AppDisplayMode::menuBar: return "menuBar";
    }
    return "window";
}

// Exact, case-sensitive match of a raw value ("MenuBar" is no mode).
constexpr std::optional<AppDisplayMode> appDisplayModeFromRawValue(std::string_view raw) {
    for (AppDisplayMode mode : allAppDisplayModes)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

}  // namespace tembrel
