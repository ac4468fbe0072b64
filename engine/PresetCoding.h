#pragma once

#include <optional>
#include <vector>

#include "engine/Preset.h"
#include "platform/prefs/JsonCoding.h"

namespace tembrel {

JsonDocument encodePresets(const std::vector<Preset>& presets);
// Each preset is decoded on its own and needs its id, name and levels, each
// level its volume and mute; a preset that fails is skipped and the others
// are kept. nullopt only when the top level is not an array.
std::optional<std::vector<Preset>> decodePresets(const JsonDocument& document);

}  // namespace tembrel
