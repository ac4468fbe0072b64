/*
 * Checks the presets menu model as plain functions over a preset list and an active id. title and
 * content build the menu. applyPreset and saveCurrentLevels drive a RecordingStoreCalls, whose log
 * fixes the order and arguments of every store call. deletePreset only forwards an id. describe
 * flattens each menu item into one string, so a whole menu is compared as a vector in a single
 * assertion.
 */
#include <gtest/gtest.h>

#include "RecordingStoreCalls.h"
#include "ui/mixer/model/PresetsMenuModel.h"

namespace tembrel {
namespace {

using Kind = PresetsMenuItem::Kind;
using Log = std::vector<std::string>;

// Each call draws a new random id, so presets with equal names still differ. The two fixed level
// entries are why the apply cases expect applyPresetLevels(2). outputVolume stays empty unless one
// is passed.
Preset preset(const std::string& name, std::optional<float> outputVolume = std::nullopt) {
    Preset p;
    p.id = Uuid::random();
    p.name = name;
    p.levels = {{"org.a", {0.5f, false}}, {"org.b", {1.0f, true}}};
    p.outputVolume = outputVolume;
    return p;
}

// One line per item: kind, title, a check mark, and the submenu's titles.
std::vector<std::string> describe(const std::vector<PresetsMenuItem>& items) {
    std::vector<std::string> lines;
    for (const PresetsMenuItem& i : items) {
        std::string line;
        switch (i.kind) {
            case Kind::note: line = "note " + i.title; break;
            // A checked preset gets a check mark and a space, an unchecked one two spaces, so each
            // expected string shows the check state in front of the title.
            case Kind::preset: line = (i.checked ? "\u2713 " : "  ") + i.title; break;
            case Kind::divider: line = "---"; break;
            case Kind::save: line = "save " + i.title; break;
            case Kind::deleteSubmenu:
                // The submenu is flattened into its title, " >" and each child's title, so "Delete
                // Preset > Work Gaming Evening" checks both which presets can be deleted and their
                // order.
                line = i.title + " >";
                for (const PresetsMenuItem& c : i.children) line += " " + c.title;
                break;
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(PresetsMenuModel, ItemsAndTitleForNoneOneAndSeveralPresets) {
    const Preset work = preset("Work");
    const Preset gaming = preset("Gaming");
    const Preset evening = preset("Evening");
    // Each row gives the presets, the active id, the expected menu title and the flattened items.
    // The title is a preset's name only when a listed preset carries the active id; otherwise it
    // is "Presets".
    const struct {
        std::vector<Preset> presets;
        std::optional<Uuid> active;
        std::string title;
        std::vector<std::string> items;
    } cases[] = {
        {{}, std::nullopt, "Presets", {"note No presets yet", "---", "save Save Current Levels\u2026"}},
        {{work}, std::nullopt, "Presets", {"  Work", "---", "save Save Current Levels\u2026", "Delete Preset > Work"}},
        {{work}, work.id, "Work", {"\u2713 Work", "---", "save Save Current Levels\u2026", "Delete Preset > Work"}},
        {{work, gaming, evening},
         gaming.id,
         "Gaming",
         {"  Work", "\u2713 Gaming", "  Evening", "---", "save Save Current Levels\u2026",
          "Delete Preset > Work Gaming Evening"}},
        // An active id that no preset has (the active one was deleted): no check, "Presets".
        {{work, evening}, gaming.id, "Presets",
         {"  Work", "  Evening", "---", "save Save Current Levels\u2026", "Delete Preset > Work Evening"}},
    };
    // Title and content are both checked from the same inputs, so a row fails if either one
    // disagrees.
    for (const auto& c : cases) {
        EXPECT_EQ(PresetsMenuModel::title(c.presets, c.active), c.title);
        EXPECT_EQ(describe(PresetsMenuModel::content(c.presets, c.active)), c.items);
    }
}

TEST(PresetsMenuModel, ApplyOrderLevelsThenOutputVolumeWhenStoredThenActive) {
    const Preset withVolume = preset("Loud", 1.25f);
    const Preset without = preset("Quiet");
    const struct {
        Preset p;
        Log calls;
    } cases[] = {
        {withVolume, {"applyPresetLevels(2)", "setGain(1.25)", "setActivePresetID(" + withVolume.id.toString() + ")"}},
        {without, {"applyPresetLevels(2)", "setActivePresetID(" + without.id.toString() + ")"}},
    };
    // A fresh recorder per case keeps earlier logs out. The expected logs demand levels first,
    // setGain only when the preset stored an output volume, and setActivePresetID last.
    for (const auto& c : cases) {
        test::RecordingStoreCalls calls;
        PresetsMenuModel::applyPreset(calls, c.p);
        EXPECT_EQ(calls.log, c.calls);
    }
}

TEST(PresetsMenuModel, SaveReadsTheLevelsAfterThePromptAndPassesTheTextUntrimmed) {
    test::RecordingStoreCalls calls;
    calls.gainValue = 0.75f;
    PresetsMenuModel::SavePrompt asked;
    // The callback runs inside saveCurrentLevels and logs "prompt" before it changes calls.levels.
    // The expected log order and the count of 3 in savePreset therefore prove that levels and gain
    // are read only after the prompt returns.
    PresetsMenuModel::saveCurrentLevels(calls, [&](const PresetsMenuModel::SavePrompt& prompt) {
        asked = prompt;
        calls.log.push_back("prompt");
        // Levels change while the prompt is open: the saved ones are read afterwards.
        calls.levels = {{"org.a", {0.2f, false}}, {"org.b", {1, false}}, {"org.c", {1, true}}};
        return ThemedPromptResult::save("  Evening ");
    });
    // The recorder wraps the name in brackets so the kept spaces stay visible. 0.750000 is
    // gainValue formatted by std::to_string.
    EXPECT_EQ(calls.log, (Log{"prompt", "currentLevels()", "gain()", "savePreset([  Evening ], 3, 0.750000)"}));
    EXPECT_EQ(asked.title, "Save Preset");
    EXPECT_EQ(asked.message,
              "Saves every app's current volume and the output volume. Use an existing name to update that preset.");
    EXPECT_EQ(asked.initialText, "");
    EXPECT_EQ(asked.placeholder, "e.g. Work, Gaming, Evening");
    EXPECT_EQ(asked.saveTitle, "Save");
    EXPECT_EQ(asked.resetTitle, std::nullopt);
}

TEST(PresetsMenuModel, CancelOrResetSavesNothing) {
    // Both cancel and reset must leave the log empty, so nothing is read from the store unless the
    // answer is save.
    for (const ThemedPromptResult& answer : {ThemedPromptResult::cancel(), ThemedPromptResult::reset()}) {
        test::RecordingStoreCalls calls;
        PresetsMenuModel::saveCurrentLevels(calls, [&](const PresetsMenuModel::SavePrompt&) { return answer; });
        EXPECT_TRUE(calls.log.empty());
    }
    // With an empty save the recorder's defaults flow through: levels left unset give a count of
    // 0, and gainValue's default of 1.0 gives 1.000000.
    test::RecordingStoreCalls calls;
    PresetsMenuModel::saveCurrentLevels(calls,
                                        [](const PresetsMenuModel::SavePrompt&) { return ThemedPromptResult::save(""); });
    EXPECT_EQ(calls.log.back(), "savePreset([], 0, 1.000000)");  // an empty name is the store's to handle
}

TEST(PresetsMenuModel, DeleteCallsTheStoreWithTheId) {
    test::RecordingStoreCalls calls;
    const Preset p = preset("Work");
    // The store gets the preset's id, logged through Uuid::toString.
    PresetsMenuModel::deletePreset(calls, p.id);
    EXPECT_EQ(calls.log, Log{"deletePreset(" + p.id.toString() + ")"});
}

}  // namespace
}  // namespace tembrel
