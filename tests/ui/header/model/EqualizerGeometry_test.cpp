/*
 * Checks the equalizer's bar layout: bars(width, height, level, profile) returns one bar per
 * profile entry, spread across the width with gaps between them and centred on the middle line.
 * The expected numbers show the rules: each bar is its profile value times the level times the
 * height, kept between a floor and the full height, and the gap is two percent of the width but
 * never under 3. When the gaps leave no room, or there is no profile or height, the result is
 * empty.
 */
#include <gtest/gtest.h>

#include "ui/header/model/EqualizerGeometry.h"

namespace tembrel {
namespace {

// A symmetric seven-bar profile peaking at 1.0 in the middle.
const std::vector<double> profile{0.28, 0.55, 0.85, 1.0, 0.85, 0.55, 0.28};

// Pulls out the heights so a case can compare them as one list.
std::vector<double> heights(const std::vector<EqualizerGeometry::Bar>& bars) {
    std::vector<double> h;
    for (const auto& b : bars) h.push_back(b.height);
    return h;
}

TEST(EqualizerGeometry, HeightsFollowTheLevelBetweenFloorAndFullHeight) {
    struct Case {
        float level;
        std::vector<double> heights;
    };
    // At height 44 the floor is 6.16, which is 0.14 of 44: at level 0 every bar sits on it, and at
    // 0.5 the outer bars' 0.28 × 0.5 × 44 = 6.16 meet it exactly. At 2.0 all but the outer bars
    // reach the 44 cap.
    const Case cases[] = {
        {0.0f, {6.16, 6.16, 6.16, 6.16, 6.16, 6.16, 6.16}},
        {1.0f, {0.28 * 44, 0.55 * 44, 0.85 * 44, 44, 0.85 * 44, 0.55 * 44, 0.28 * 44}},
        {0.5f, {6.16, 0.275 * 44, 0.425 * 44, 22, 0.425 * 44, 0.275 * 44, 6.16}},
        {2.0f, {0.56 * 44, 44, 44, 44, 44, 44, 0.56 * 44}},  // never above the full height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const auto bars = EqualizerGeometry::bars(452, 44, c.level, profile);
        const auto got = heights(bars);
        ASSERT_EQ(got.size(), c.heights.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.heights[i], 1e-9) << i;
            // Vertically centred: grows up and down from the middle line.
            EXPECT_NEAR(bars[i].y + bars[i].height / 2, 22, 1e-9);
        }
    }
}

TEST(EqualizerGeometry, SpacingAndWidths) {
    struct Case {
        double width, spacing, barWidth;
    };
    // The gap is 2% of the width unless that falls under 3: 452 gives 9.04 and 200 gives 4, while
    // 150 and 100 both give 3. The seven bars share what six gaps leave, so 452 gives (452 −
    // 54.24) / 7 ≈ 56.82.
    const Case cases[] = {
        {452, 9.04, (452 - 6 * 9.04) / 7},  // the window at its ideal width: bars about 56.8 wide
        {150, 3, (150 - 18) / 7.0},
        {100, 3, (100 - 18) / 7.0},
        {200, 4, (200 - 24) / 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(EqualizerGeometry::spacing(c.width), c.spacing, 1e-9);
        const auto bars = EqualizerGeometry::bars(c.width, 44, 0.3f, profile);
        ASSERT_EQ(bars.size(), 7u);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_NEAR(bars[i].width, c.barWidth, 1e-9);
            // Bar i starts after i bars and i gaps.
            EXPECT_NEAR(bars[i].x, i * (c.barWidth + c.spacing), 1e-9);
        }
        // The row fills the width exactly.
        EXPECT_NEAR(bars.back().x + bars.back().width, c.width, 1e-9);
    }
    EXPECT_NEAR(EqualizerGeometry::bars(452, 44, 0, profile)[0].width, 56.83, 0.01);
}

TEST(EqualizerGeometry, NothingToDrawWhenThereIsNoRoom) {
    struct Case {
        const char* name;
        double width, height;
        std::vector<double> profile;
    };
    // Seven bars need six gaps of at least 3, 18 in all, so a width of 18 or less leaves nothing
    // for the bars.
    const Case cases[] = {
        {"empty profile", 452, 44, {}},
        {"width below the spacing", 2, 44, profile},
        {"spacing eats the width", 18, 44, profile},
        {"zero width", 0, 44, profile},
        {"negative width", -10, 44, profile},
        {"no height", 452, 0, profile},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(EqualizerGeometry::bars(c.width, c.height, 0.5f, c.profile).empty()) << c.name;
    // One bar has no spacing to share.
    const auto single = EqualizerGeometry::bars(2, 44, 1, {1.0});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].width, 2);
}

}  // namespace
}  // namespace tembrel
