#pragma once

#include <map>
#include <optional>

#include "app/shortcuts/KeyCombo.h"
#include "app/shortcuts/ShortcutAction.h"
#include "platform/prefs/JsonCoding.h"

namespace tembrel {

using ShortcutCombos = std::map<ShortcutAction, KeyCombo>;

// {"appMute": {"keyCode": 46, "carbonModifiers": 6144, "keyLabel": "M"}, ...},
// members in action order; unbound actions have none.
JsonDocument encodeShortcuts(const ShortcutCombos& combos);

// The object must hold only valid combos (every field present, the two
// numbers whole and within 0…4294967295, the label text); members whose
// name is no action are then dropped. nullopt when any of it fails: a bad
// number is refused, never cut down to fit.
std::optional<ShortcutCombos> decodeShortcuts(const JsonDocument& document);
std::optional<KeyCombo> decodeKeyCombo(const JsonDocument& object);

}  // namespace tembrel
