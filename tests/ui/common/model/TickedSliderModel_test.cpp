/*
 * Checks the slider's snapping and geometry model on a 210x20 track. Snapping to 1 happens only
 * strictly inside the snap distance. The tick for 1 sits at y 3 and may fall outside the track. An
 * empty range avoids division by zero, and knobX and valueAt invert each other.
 */
#include <gtest/gtest.h>

#include "ui/common/model/TickedSliderModel.h"

namespace tembrel {
namespace {

TEST(TickedSliderModel, SnapsOnlyStrictlyInsideTheSnapDistance) {
    const struct {
        float threshold;
        float v;
        float reported;
    } cases[] = {
        {0.06f, 0.95f, 1.0f}, {0.06f, 1.05f, 1.0f}, {0.06f, 0.9f, 0.9f}, {0.06f, 1.1f, 1.1f},
        {0.06f, 1.0f, 1.0f},  {0.06f, 0.0f, 0.0f},  {0.06f, 2.0f, 2.0f},
        // Exactly the snap distance away (exact in binary): not snapped.
        {0.25f, 1.25f, 1.25f}, {0.25f, 0.75f, 0.75f}, {0.25f, 1.2f, 1.0f},
        // A snap distance of 0 never snaps.
        {0.0f, 1.0001f, 1.0001f}, {0.0f, 0.9999f, 0.9999f},
    };
    for (const auto& c : cases) {
        // The range is 0…2 in every case; e.g. with distance 0.25, 1.2 is 0.2 away and snaps,
        // while 1.25 is exactly 0.25 away and stays.
        const TickedSliderModel m{0, 2, c.threshold};
        EXPECT_EQ(m.snapped(c.v), c.reported) << c.threshold << " " << c.v;
    }
}

TEST(TickedSliderModel, TickStandsAboveTheTrackWhereOneLies) {
    const struct {
        float lower;
        float upper;
        double x;
    } cases[] = {{0, 1.5f, 138.333}, {0, 2, 105}, {0.5f, 1.5f, 105}, {0, 4, 55},
                 // Not clamped: a range without 1.0 puts the tick outside.
                 {2, 3, -195}};
    // The knob spans x 5 to 205, so range 0…1.5 puts 1 at 5 + 200/1.5 ≈ 138.333, and range 2…3
    // puts it at 5 + 200·(1−2) = −195.
    for (const auto& c : cases) {
        const auto tick = TickedSliderModel{c.lower, c.upper, 0.06f}.tickCentre(210, 20);
        ASSERT_TRUE(tick.has_value());
        EXPECT_NEAR(tick->x, c.x, 0.001) << c.lower << "…" << c.upper;
        EXPECT_EQ(tick->y, 3);
    }
}

TEST(TickedSliderModel, AnEmptyRangeHasNoTickAndNoDivisionByZero) {
    const TickedSliderModel m{1, 1, 0.06f};
    EXPECT_FALSE(m.tickCentre(210, 20).has_value());
    // With no span, fraction gives 0, the knob sits at the left end x 5, and any pointer position
    // reads the single value.
    EXPECT_EQ(m.fraction(1), 0);
    EXPECT_EQ(m.knobX(1, 210), 5);
    EXPECT_EQ(m.valueAt(100, 210), 1.0f);
}

TEST(TickedSliderModel, KnobPositionAndValueUnderThePointerAgree) {
    const TickedSliderModel m{0, 2, 0.06f};
    const struct {
        double x;
        float value;
    } cases[] = {{5, 0}, {105, 1}, {205, 2}, {55, 0.5f}, {-40, 0}, {400, 2}};
    // Pointers beyond the ends clamp (x −40 reads 0, x 400 reads 2); only points on the track are
    // checked back through knobX.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(m.valueAt(c.x, 210), c.value) << c.x;
        if (c.x >= 5 && c.x <= 205) {
            EXPECT_NEAR(m.knobX(c.value, 210), c.x, 1e-4);
        }
    }
    // A value outside the range (a hand-edited preference) keeps the knob on the track.
    EXPECT_EQ(m.knobX(7, 210), 205);
    EXPECT_EQ(m.knobX(-1, 210), 5);
}

}  // namespace
}  // namespace tembrel
