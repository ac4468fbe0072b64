/*
 * Fixes the band rules the row and controller both use. snapBand turns a slider value into a band
 * value. bandValueText formats a band value for display. withBand swaps one of the three bands in
 * an AppEQ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/mixer/model/BandRule.h"

namespace tembrel {
namespace {

// Values below 0.6 in size snap to 0, so 0.59 gives 0 and 0.6 gives 0.5. Above that, values round
// to the nearest half, with ties going away from zero: 0.74 gives 0.5, 0.75 gives 1.0, 1.25 gives
// 1.5. Negatives mirror this.
TEST(BandRule, SnapsOntoTheHalfDecibelGridWithADeadZoneAroundZero) {
    const struct {
        float slider;
        float band;
    } cases[] = {
        {0.55f, 0},    {0.59f, 0},     {-0.59f, 0},    {0.0f, 0},      {0.6f, 0.5f},  {-0.6f, -0.5f},
        {0.74f, 0.5f}, {0.75f, 1.0f},  {-0.75f, -1.0f}, {1.24f, 1.0f}, {1.25f, 1.5f}, {-1.25f, -1.5f},
        {11.8f, 12.0f}, {12.0f, 12.0f}, {-12.0f, -12.0f}, {8.9f, 9.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(snapBand(c.slider), c.band) << c.slider;
}

// Both zero and negative zero show as a bare 0; every other value gets an explicit sign and one
// decimal, as with +0.5 and -3.0.
TEST(BandRule, ValueTextShowsTheSignAndOneDecimal) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0, "0"}, {-0.0f, "0"}, {0.5f, "+0.5"}, {-3, "-3.0"}, {12, "+12.0"}, {-12, "-12.0"}, {9, "+9.0"}};
    for (const auto& c : cases) EXPECT_EQ(bandValueText(c.value), c.text) << c.value;
}

// Each call leaves the other two bands exactly as they were in the input.
TEST(BandRule, ReplacesOnlyTheChangedBand) {
    const AppEQ eq{1.5f, -2, 3};
    EXPECT_EQ(withBand(eq, EQBand::bass, 0), (AppEQ{0, -2, 3}));
    EXPECT_EQ(withBand(eq, EQBand::treble, 4), (AppEQ{1.5f, 4, 3}));
    EXPECT_EQ(withBand(eq, EQBand::voice, 9), (AppEQ{1.5f, -2, 9}));
}

}  // namespace
}  // namespace tembrel
