#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/settings/Preset.h"
#include "engine/settings/UnstorableLog.h"
#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// Named sets of per-application levels, stored as JSON; the active preset is
// kept for this run only. The list is read at creation and again when it
// comes from outside. Main thread only.
class PresetStore {
public:
    static constexpr const char* key = "Tembrel.presets";

    explicit PresetStore(Preferences& defaults);

    const Published<std::vector<Preset>>& presets() const { return presets_; }
    const Published<std::optional<Uuid>>& activePresetID() const { return activePresetID_; }
    void setActivePresetID(std::optional<Uuid> id) { activePresetID_ = id; }

    // Saves under the trimmed name ("Preset N" when blank), replacing a preset
    // of the same name in any case, and makes it active.
    void save(const std::string& name, const PresetLevels& levels, std::optional<float> outputVolume);
    // The preset after the active one, wrapping; the first when none is active.
    std::optional<Preset> nextPreset() const;
    void deletePreset(Uuid id);  // by value: callers often pass an id held in the list itself
    // Writes the list; false when it could not be encoded.
    bool persist();

private:
    Preferences& defaults_;
    UnstorableLog unstorable_;
    Published<std::vector<Preset>> presets_;
    Published<std::optional<Uuid>> activePresetID_;
    Cancellable reloading_;
};

}  // namespace tembrel
