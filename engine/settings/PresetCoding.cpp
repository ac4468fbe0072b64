/*
 * Converts the preset list to and from a JSON array of objects, each holding an id string, a name,
 * a levels object keyed by application id, and an optional output volume. Decoding is strict
 * within a preset and tolerant across presets: a missing or mistyped required field, an unparsable
 * id or any bad level rejects that one preset, and the others are kept. On decode, app volumes
 * pass through sanitizedAppVolume and the output volume is clamped to
 * 0…MasterVolumeStore::maxGain.
 */
#include "engine/settings/PresetCoding.h"

#include <algorithm>

#include "engine/settings/AppAudioPrefsCoding.h"
#include "engine/devices/MasterVolumeStore.h"

namespace tembrel {

namespace {

std::optional<PresetLevel> decodeLevel(const JsonDocument& object) {
    if (!object.is_object()) return std::nullopt;
    auto volume = object.find("volume");
    auto muted = object.find("isMuted");
    // Both members are required here, unlike in per-application settings, where each falls back to
    // its default.
    if (volume == object.end() || muted == object.end() || !muted->is_boolean()) return std::nullopt;
    auto value = floatFromJson(*volume);
    // A volume that floatFromJson rejects, such as a string, rejects the level.
    if (!value) return std::nullopt;
    // For example, a stored volume of 3.0 becomes 2.0.
    return PresetLevel{sanitizedAppVolume(*value), muted->get<bool>()};
}

std::optional<Preset> decodePreset(const JsonDocument& object) {
    if (!object.is_object()) return std::nullopt;
    auto id = object.find("id");
    auto name = object.find("name");
    auto levels = object.find("levels");
    if (id == object.end() || !id->is_string() || name == object.end() || !name->is_string() ||
        levels == object.end() || !levels->is_object())
        return std::nullopt;
    auto uuid = Uuid::parse(id->get<std::string>());
    if (!uuid) return std::nullopt;

    Preset preset{*uuid, name->get<std::string>(), {}, std::nullopt};
    for (const auto& [bundleID, level] : levels->items()) {
        auto decoded = decodeLevel(level);
        // One bad level rejects the whole preset rather than just that level, so a preset never
        // loads with fewer applications than were saved.
        if (!decoded) return std::nullopt;
        preset.levels[bundleID] = *decoded;
    }
    // A null output volume is treated like an absent one: the preset carries no output volume.
    if (auto output = object.find("outputVolume"); output != object.end() && !output->is_null()) {
        auto value = floatFromJson(*output);
        if (!value) return std::nullopt;
        // For example, −0.2 becomes 0.
        preset.outputVolume = std::clamp(*value, 0.0f, MasterVolumeStore::maxGain);
    }
    return preset;
}

}  // namespace

JsonDocument encodePresets(const std::vector<Preset>& presets, std::vector<std::string>* leftOut) {
    JsonDocument document = JsonDocument::array();
    for (const Preset& preset : presets) {
        JsonDocument entry = JsonDocument::object();
        entry["id"] = preset.id.toString();
        entry["name"] = preset.name;
        JsonDocument levels = JsonDocument::object();
        for (const auto& [bundleID, level] : preset.levels) {
            JsonDocument l = JsonDocument::object();
            l["volume"] = jsonFloat(level.volume);
            l["isMuted"] = level.isMuted;
            levels[bundleID] = std::move(l);
        }
        entry["levels"] = std::move(levels);
        if (preset.outputVolume) entry["outputVolume"] = jsonFloat(*preset.outputVolume);
        // The whole entry is checked, id and level keys included, and a failing preset is reported
        // by its name.
        if (!isEncodableJson(entry)) {
            if (leftOut) leftOut->push_back(preset.name);
            continue;
        }
        document.push_back(std::move(entry));
    }
    return document;
}

std::optional<std::vector<Preset>> decodePresets(const JsonDocument& document) {
    if (!document.is_array()) return std::nullopt;
    std::vector<Preset> presets;
    for (const auto& entry : document) {
        // A rejected preset is skipped without being reported.
        if (auto preset = decodePreset(entry)) presets.push_back(std::move(*preset));
    }
    return presets;
}

}  // namespace tembrel
