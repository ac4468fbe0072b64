/*
 * Checks AppStorageBool. shared() hands out one object per preferences and key, and setting it
 * updates subscribers and the stored preference. A stored value is read through the boolean
 * conversion, with the fallback used when none is stored. A flag that was set is read back by a
 * new Preferences opened on the same folder.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/TemporaryDirectory.h"
#include "ui/common/model/AppStorageBool.h"

namespace tembrel {
namespace {

constexpr const char* key = "Tembrel.pinnedDrawerOpen";

TEST(AppStorageBool, HoldersOfOneKeyShareTheValueAndFollowEachOther) {
    Preferences defaults;
    auto window = AppStorageBool::shared(defaults, key, false);
    auto popover = AppStorageBool::shared(defaults, key, false);
    ASSERT_EQ(window, popover);
    std::vector<bool> seen;
    // The sink receives the current value first and then each change, hence false before true.
    auto sub = popover->value().sink([&](bool v) { seen.push_back(v); });
    window->set(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(defaults.boolValue(key), true);
    // Another key or other preferences are separate values.
    EXPECT_NE(AppStorageBool::shared(defaults, "Tembrel.other", false), window);
    Preferences others;
    EXPECT_NE(AppStorageBool::shared(others, key, false), window);
}

TEST(AppStorageBool, ReadsTheStoredValueWithTheBooleanConversion) {
    const struct {
        std::optional<PreferenceValue> stored;
        bool fallback;
        bool value;
    } cases[] = {{std::nullopt, false, false}, {std::nullopt, true, true},     {PreferenceValue(true), false, true},
                 {PreferenceValue(false), true, false}, {PreferenceValue(std::string("yes")), false, true},
                 {PreferenceValue(std::int64_t{0}), true, false}};
    for (const auto& c : cases) {
        Preferences defaults;
        if (c.stored) defaults.set(key, *c.stored);
        EXPECT_EQ(AppStorageBool(defaults, key, c.fallback).value().value(), c.value);
    }
}

TEST(AppStorageBool, TheFlagSurvivesARelaunch) {
    test::TemporaryDirectory dir;
    {
        Preferences defaults(dir.path());
        AppStorageBool::shared(defaults, key, false)->set(true);
    }
    Preferences relaunched(dir.path());
    EXPECT_TRUE(AppStorageBool::shared(relaunched, key, false)->value().value());
}

}  // namespace
}  // namespace tembrel
