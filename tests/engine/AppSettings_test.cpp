/*
 * Checks that AppSettings reads five preferences, using defaults for missing or mistyped values,
 * and that it publishes and stores every assignment. Snapshot gathers the current value of each
 * published setting, so one comparison covers them all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/settings/AppSettings.h"

namespace tembrel {
namespace {

struct Snapshot {
    bool autoDuck;
    float duckLevel;
    bool showSoundControls;
    bool scrollToAdjust;
    bool shortcutsEnabled;
    // Defaulted equality compares the float exactly, so expected duck levels must be the same
    // float literals.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const AppSettings& s) {
    return {s.autoDuckEnabled().value(), s.duckLevel().value(), s.showSoundControls().value(),
            s.scrollToAdjust().value(), s.shortcutsEnabled().value()};
}

TEST(AppSettings, ReadsStoredValuesOrDefaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, PreferenceValue>> stored;
        Snapshot expected;
    };
    // The defaults are auto duck off, duck level 0.3, sound controls shown, scroll to adjust off
    // and shortcuts on. An integer duck level is read as a number: 0 is raised to 0.1 and 5.0 is
    // lowered to 0.8, the offered range.
    const Case cases[] = {
        {"nothing stored", {}, {false, 0.3f, true, false, true}},
        {"stored values",
         {{AppSettings::autoDuckKey, true},
          {AppSettings::duckLevelKey, 0.5f},
          {AppSettings::showSoundControlsKey, false},
          {AppSettings::scrollToAdjustKey, true},
          {AppSettings::shortcutsEnabledKey, false}},
         {true, 0.5f, false, true, false}},
        {"values of another type read as defaults",
         {{AppSettings::autoDuckKey, "yes"},
          {AppSettings::duckLevelKey, "0.5"},
          {AppSettings::showSoundControlsKey, PreferenceArray{}},
          {AppSettings::shortcutsEnabledKey, 0.0}},
         {false, 0.3f, true, false, true}},
        {"an integer duck level is a number", {{AppSettings::duckLevelKey, 0}}, {false, 0.1f, true, false, true}},
        {"duck level brought into the offered range", {{AppSettings::duckLevelKey, 5.0}},
         {false, 0.8f, true, false, true}},
    };
    for (const Case& c : cases) {
        Preferences defaults;
        for (const auto& [key, value] : c.stored) defaults.set(key, value);
        AppSettings settings(defaults);
        EXPECT_EQ(snapshot(settings), c.expected) << c.name;
        // The stored values, the mistyped ones included, must be untouched after reading.
        for (const auto& [key, value] : c.stored)
            EXPECT_EQ(defaults.value(key), value) << c.name << ": reading writes nothing back";
    }
}

TEST(AppSettings, EveryAssignmentPublishesAndStores) {
    Preferences defaults;
    AppSettings settings(defaults);
    std::vector<bool> seen;
    bool storedWhenPublished = true;
    // The sink is called at once with the current value, true, which is why two entries appear
    // after one assignment.
    auto sub = settings.shortcutsEnabled().sink([&](bool v) {
        seen.push_back(v);
        // This records whether the key was already stored at the moment the value was published.
        storedWhenPublished = defaults.contains(AppSettings::shortcutsEnabledKey);
    });
    settings.setShortcutsEnabled(true);  // unchanged value: published and stored again
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(storedWhenPublished) << "the value is published first, then stored";
    EXPECT_EQ(defaults.boolValue(AppSettings::shortcutsEnabledKey), true);

    settings.setDuckLevel(0.8f);
    EXPECT_EQ(defaults.floatForKey(AppSettings::duckLevelKey), 0.8f);
    // The value must be stored as a real number, not as an integer or text.
    EXPECT_TRUE(defaults.realValue(AppSettings::duckLevelKey)) << "stored as a number";
    settings.setAutoDuckEnabled(true);
    settings.setScrollToAdjust(true);
    settings.setShowSoundControls(false);

    // A new AppSettings reads back every assignment, and shortcuts keep the value set earlier.
    AppSettings reread(defaults);
    EXPECT_EQ(snapshot(reread), (Snapshot{true, 0.8f, false, true, true}));
}

}  // namespace
}  // namespace tembrel
