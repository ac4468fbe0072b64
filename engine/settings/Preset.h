#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/core/Uuid.h"

namespace tembrel {

// One application's level in a preset.
struct PresetLevel {
    float volume = 1.0f;
    bool isMuted = false;

    bool operator==(const PresetLevel&) const = default;
};

using PresetLevels = std::map<std::string, PresetLevel>;

// A named set of per-application levels, optionally with the output volume.
struct Preset {
    Uuid id;
    std::string name;
    PresetLevels levels;
    std::optional<float> outputVolume;

    bool operator==(const Preset&) const = default;
};

}  // namespace tembrel
