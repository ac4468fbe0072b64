/*
 * Checks OpenCount, a count of openings kept in Preferences under OpenCount::key. recordOpen
 * raises the count by one only while it is below 3. shared hands out one holder per Preferences
 * object, and that holder's value publishes each change to its subscribers. The cases also pin how
 * stored values that are not small non-negative integers are read and then updated.
 */
#include <gtest/gtest.h>

#include "ui/output/model/OpenCount.h"

namespace tembrel {
namespace {

TEST(OpenCount, RecordOpenRisesToThreeAndStays) {
    Preferences defaults;
    auto count = OpenCount::shared(defaults);
    std::vector<std::int64_t> seen;
    // The sink subscribes before any opening, so it first gets the current 0 and then each new
    // value; sub must stay alive for it to keep receiving.
    auto sub = count->value().sink([&](std::int64_t v) { seen.push_back(v); });
    for (int i = 0; i < 4; ++i) OpenCount::recordOpen(defaults);
    EXPECT_EQ(defaults.integerForKey(OpenCount::key), 3);
    // The holder saw each counted opening; the fourth stored nothing.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST(OpenCount, StoredValuesOutsideTheCount) {
    struct Case {
        PreferenceValue stored;
        std::int64_t after;
    };
    const Case cases[] = {
        {PreferenceValue(std::int64_t{7}), 7},   // above 3: left alone
        {PreferenceValue(std::int64_t{-2}), -1},  // negative: one per call
        {PreferenceValue(std::string("2")), 3},  // text reads as its integer
        {PreferenceValue(true), 2},              // a Boolean reads as 1
    };
    for (const Case& c : cases) {
        Preferences defaults;
        // Each case starts from fresh preferences holding one stored value, so a single recordOpen
        // shows how that value is read and what is written back.
        defaults.set(OpenCount::key, c.stored);
        OpenCount::recordOpen(defaults);
        EXPECT_EQ(defaults.integerForKey(OpenCount::key), c.after);
    }
}

TEST(OpenCount, HoldersOfTheSamePreferencesShareOneCount) {
    Preferences defaults, other;
    auto window = OpenCount::shared(defaults);
    auto popover = OpenCount::shared(defaults);
    // Both calls on defaults return the same holder, while other gets its own. A count recorded
    // through defaults therefore reaches the popover's holder but not other's.
    EXPECT_EQ(window, popover);
    EXPECT_NE(OpenCount::shared(other), window);
    OpenCount::recordOpen(defaults);
    EXPECT_EQ(popover->value().value(), 1);
    EXPECT_EQ(OpenCount::shared(other)->value().value(), 0);
}

}  // namespace
}  // namespace tembrel
