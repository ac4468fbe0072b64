#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/Preset.h"
#include "ui/common/model/ThemedPromptResult.h"
#include "ui/mixer/model/MixerStoreCalls.h"

namespace tembrel {

struct PresetsMenuItem {
    enum class Kind { note, preset, divider, save, deleteSubmenu };
    Kind kind;
    std::string title;
    bool checked = false;
    std::optional<Uuid> id;
    std::vector<PresetsMenuItem> children;  // the delete submenu's presets
};

// The presets menu: its title and items from the store's list and active
// preset, and what its items do.
struct PresetsMenuModel {
    static constexpr const char* symbol = "slider.horizontal.3";
    static constexpr const char* helpText = "Presets \u2014 save and switch between sets of app levels";

    // What the save prompt is asked.
    struct SavePrompt {
        std::string title;
        std::string message;
        std::string initialText;
        std::string placeholder;
        std::string saveTitle;
        std::optional<std::string> resetTitle;
    };
    static SavePrompt savePrompt();

    static std::string title(const std::vector<Preset>& presets, const std::optional<Uuid>& activeID);
    static std::vector<PresetsMenuItem> content(const std::vector<Preset>& presets, const std::optional<Uuid>& activeID);

    // Levels first, then the output volume when the preset holds one, then the active preset.
    static void applyPreset(MixerStoreCalls& calls, const Preset& preset);
    // Asks through the prompt; the levels and the gain are read after it returned.
    static void saveCurrentLevels(MixerStoreCalls& calls, const std::function<ThemedPromptResult(const SavePrompt&)>& prompt);
    static void deletePreset(MixerStoreCalls& calls, Uuid id);
};

}  // namespace tembrel
