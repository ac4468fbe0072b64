#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tembrel {

// Follow the system, or force light or dark. Stored as its raw value.
enum class AppearanceMode { system, light, dark };

inline constexpr std::array<AppearanceMode, 3> allAppearanceModes = {AppearanceMode::system, AppearanceMode::light,
                                                                    AppearanceMode::dark};

constexpr std::string_view rawValue(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system: return "system";
        case AppearanceMode::light: return "light";
        case AppearanceMode::dark: return "dark";
    }
    return "system";
}

// Exact, case-sensitive match of a raw value; any other text gives no case.
constexpr std::optional<AppearanceMode> appearanceModeFromRawValue(std::string_view raw) {
    for (AppearanceMode mode : allAppearanceModes)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

}  // namespace tembrel
