#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tembrel {

// The seven global shortcuts, in their fixed order; the raw value is the
// case name, and the hot-key id is the position + 1.
enum class ShortcutAction {
    appVolumeUp,
    appVolumeDown,
    appMute,
    outputVolumeUp,
    outputVolumeDown,
    outputMute,
    nextPreset,
};

inline constexpr std::array<ShortcutAction, 7> allShortcutActions = {
    ShortcutAction::appVolumeUp,    ShortcutAction::appVolumeDown,    ShortcutAction::appMute,
    ShortcutAction::outputVolumeUp, ShortcutAction::outputVolumeDown, ShortcutAction::outputMute,
    ShortcutAction::nextPreset,
};

std::string_view rawValue(ShortcutAction action);
// Exact, case-sensitive match of a raw value; nullopt for any other text.
std::optional<ShortcutAction> shortcutActionFromRawValue(std::string_view text);

constexpr std::uint32_t hotKeyID(ShortcutAction action) { return static_cast<std::uint32_t>(action) + 1; }
// The action of hot-key id 1…7; nullopt for any other id.
std::optional<ShortcutAction> shortcutActionForHotKeyID(std::uint32_t id);

}  // namespace tembrel
