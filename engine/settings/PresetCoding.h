#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/settings/Preset.h"
#include "platform/prefs/JsonCoding.h"

namespace tembrel {

// A preset that cannot be encoded (text that is not UTF-8, a number that is not
// finite) is left out and its name added to `leftOut`; the others are kept.
JsonDocument encodePresets(const std::vector<Preset>& presets, std::vector<std::string>* leftOut = nullptr);
// Each preset is decoded on its own and needs its id, name and levels, each
// level its volume and mute; a preset that fails is skipped and the others
// are kept. nullopt only when the top level is not an array.
std::optional<std::vector<Preset>> decodePresets(const JsonDocument& document);

}  // namespace tembrel
