/*
 * Maps each action to its case name and back, and each hot-key id to the action at position id − 1
 * in allShortcutActions.
 */
#include "app/shortcuts/ShortcutAction.h"

namespace tembrel {

std::string_view rawValue(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::appVolumeUp: return "appVolumeUp";
        case ShortcutAction::appVolumeDown: return "appVolumeDown";
        case ShortcutAction::appMute: return "appMute";
        case ShortcutAction::outputVolumeUp: return "outputVolumeUp";
        case ShortcutAction::outputVolumeDown: return "outputVolumeDown";
        case ShortcutAction::outputMute: return "outputMute";
        case ShortcutAction::nextPreset: return "nextPreset";
    }
    // Reached only for a value outside the enum; the empty view matches no listed action's name.
    return {};
}

std::optional<ShortcutAction> shortcutActionFromRawValue(std::string_view text) {
    for (ShortcutAction action : allShortcutActions)
        if (rawValue(action) == text) return action;
    return std::nullopt;
}

std::optional<ShortcutAction> shortcutActionForHotKeyID(std::uint32_t id) {
    // Ids start at 1: for example, id 3 gives allShortcutActions[2], appMute.
    if (id < 1 || id > allShortcutActions.size()) return std::nullopt;
    return allShortcutActions[id - 1];
}

}  // namespace tembrel
