/*
 * Keeps the preset list published in memory and mirrors it to the preferences under one key. The
 * constructor reads the stored list, and any change made outside replaces the whole list. save and
 * deletePreset copy the list, edit the copy, publish it and then persist, so observers see one
 * change per call. The active id lives only in memory.
 */
#include "engine/settings/PresetStore.h"

#include <algorithm>

#include "engine/settings/PresetCoding.h"
#include "platform/core/Strings.h"

namespace tembrel {

namespace {

// A list that cannot be read is no list: the next save writes a new one.
std::vector<Preset> storedPresets(const Preferences& defaults) {
    if (auto data = defaults.dataValue(PresetStore::key)) {
        if (auto document = decodeJsonData(*data)) {
            // An unreadable or undecodable document yields an empty list rather than an error.
            if (auto decoded = decodePresets(*document)) return std::move(*decoded);
        }
    }
    return {};
}

}  // namespace

PresetStore::PresetStore(Preferences& defaults)
    : defaults_(defaults),
      presets_(storedPresets(defaults)),
      reloading_(defaults.whenChangedOutside({key}, [this] { presets_ = storedPresets(defaults_); })) {}

void PresetStore::save(const std::string& name, const PresetLevels& levels, std::optional<float> outputVolume) {
    std::string finalName = trimmingWhitespaceAndNewlines(makeValidUtf8(name));
    // Numbered from the count plus one: with two presets a blank name becomes "Preset 3". If
    // "Preset 3" already exists, the match below replaces it.
    if (finalName.empty()) finalName = "Preset " + std::to_string(presets_.value().size() + 1);

    // Application ids as valid UTF-8, as the workspace gives them, so the preset can be stored.
    PresetLevels validLevels;
    for (const auto& [bundleID, level] : levels) validLevels.emplace(makeValidUtf8(bundleID), level);

    std::vector<Preset> list = presets_.value();
    auto existing = std::find_if(list.begin(), list.end(),
                                 [&](const Preset& p) { return equalsIgnoringCase(p.name, finalName); });
    Uuid id;
    if (existing != list.end()) {
        // Replacing in place keeps both the old id and the preset's position in the list.
        id = existing->id;
        *existing = Preset{id, finalName, validLevels, outputVolume};
    } else {
        id = Uuid::random();
        list.push_back(Preset{id, finalName, validLevels, outputVolume});
    }
    presets_ = std::move(list);
    activePresetID_ = id;
    persist();
}

std::optional<Preset> PresetStore::nextPreset() const {
    const auto& list = presets_.value();
    if (list.empty()) return std::nullopt;
    const auto& active = activePresetID_.value();
    // An active id that is no longer listed also falls back to the first preset, for example after
    // an outside reload.
    if (!active) return list.front();
    auto it = std::find_if(list.begin(), list.end(), [&](const Preset& p) { return p.id == *active; });
    if (it == list.end()) return list.front();
    auto next = std::next(it);
    // Wraps around: with the list [A, B, C] and C active, the result is A.
    return next == list.end() ? list.front() : *next;
}

void PresetStore::deletePreset(Uuid id) {
    std::vector<Preset> list = presets_.value();
    std::erase_if(list, [&](const Preset& p) { return p.id == id; });
    presets_ = std::move(list);
    // The active id is cleared only when the deleted preset was the active one.
    if (activePresetID_.value() == id) activePresetID_ = std::nullopt;
    persist();
}

bool PresetStore::persist() {
    std::vector<std::string> leftOut;
    auto data = encodeJsonData(encodePresets(presets_.value(), &leftOut));
    // Reporting runs before the failure check, so left-out names are logged even when nothing is
    // written.
    unstorable_.report(leftOut, "preset");
    // On an encoding failure the stored data stays as it was.
    if (!data) return false;
    return defaults_.setData(key, std::move(*data));
}

}  // namespace tembrel
