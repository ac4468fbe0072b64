/*
 * Builds the presets menu's title and items from the preset list and active ID, and carries out
 * the menu's actions through MixerStoreCalls. content lists the presets with the active one
 * checked, then a divider and the save item, and, when presets exist, a delete submenu of the same
 * presets. applyPreset, saveCurrentLevels and deletePreset turn a choice into store calls in a
 * fixed order.
 */
#include "ui/mixer/model/PresetsMenuModel.h"

namespace tembrel {

PresetsMenuModel::SavePrompt PresetsMenuModel::savePrompt() {
    // An empty initial name and no reset button.
    return {"Save Preset",
            "Saves every app's current volume and the output volume. Use an existing name to update that preset.",
            "",
            "e.g. Work, Gaming, Evening",
            "Save",
            std::nullopt};
}

std::string PresetsMenuModel::title(const std::vector<Preset>& presets, const std::optional<Uuid>& activeID) {
    // With no active ID, or one that no preset has, the title is "Presets"; with duplicate IDs the
    // first match names it.
    if (activeID)
        for (const Preset& p : presets)
            if (p.id == *activeID) return p.name;
    return "Presets";
}

std::vector<PresetsMenuItem> PresetsMenuModel::content(const std::vector<Preset>& presets,
                                                       const std::optional<Uuid>& activeID) {
    using Kind = PresetsMenuItem::Kind;
    std::vector<PresetsMenuItem> items;
    // The note appears only for an empty list; the divider and the save item are added in every
    // case.
    if (presets.empty()) items.push_back({Kind::note, "No presets yet", false, std::nullopt, {}});
    // Comparing the optional with a Uuid means an absent active ID checks no preset.
    for (const Preset& p : presets) items.push_back({Kind::preset, p.name, activeID == p.id, p.id, {}});
    items.push_back({Kind::divider, "", false, std::nullopt, {}});
    items.push_back({Kind::save, "Save Current Levels\u2026", false, std::nullopt, {}});
    if (!presets.empty()) {
        PresetsMenuItem submenu{Kind::deleteSubmenu, "Delete Preset", false, std::nullopt, {}};
        // Submenu children are never checked, whatever the active preset.
        for (const Preset& p : presets) submenu.children.push_back({Kind::preset, p.name, false, p.id, {}});
        items.push_back(std::move(submenu));
    }
    return items;
}

void PresetsMenuModel::applyPreset(MixerStoreCalls& calls, const Preset& preset) {
    // Copies: applying republishes the lists the preset may have come from.
    const PresetLevels levels = preset.levels;
    const std::optional<float> outputVolume = preset.outputVolume;
    const Uuid id = preset.id;
    calls.applyPresetLevels(levels);
    // A preset without a stored output volume leaves the current gain unchanged.
    if (outputVolume) calls.setGain(*outputVolume);
    calls.setActivePresetID(id);
}

void PresetsMenuModel::saveCurrentLevels(MixerStoreCalls& calls,
                                         const std::function<ThemedPromptResult(const SavePrompt&)>& prompt) {
    const ThemedPromptResult answer = prompt(savePrompt());
    // Any other answer kind saves nothing and reads no levels.
    if (answer.kind != ThemedPromptResult::Kind::save) return;
    const PresetLevels levels = calls.currentLevels();
    // The name is the prompt's text as given, and the output volume is always saved, taken from
    // the gain at this moment.
    calls.savePreset(answer.text, levels, calls.gain());
}

void PresetsMenuModel::deletePreset(MixerStoreCalls& calls, Uuid id) { calls.deletePreset(id); }

}  // namespace tembrel
