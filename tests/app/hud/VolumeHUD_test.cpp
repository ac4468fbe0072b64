/*
 * Drives VolumeHUD's show, fade and hide timing on virtual time through a recording panel, and
 * checks VolumeHUDView's bar fraction, symbol and percent text. The fixture moves time with at()
 * and reads the panel's recorded calls, each stamped in seconds. The timings checked are: the HUD
 * stays shown for 1.2 s after the most recent show, then fades for 0.25 s, then is ordered out.
 * Every show replaces the pending timers. One panel, made at the first show, serves every later
 * show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/hud/VolumeHUD.h"
#include "app/hud/RecordingHUDPanel.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

class VolumeHUDTest : public ::testing::Test {
protected:
    test::VirtualTime vt;
    // The recorder schedules on the virtual loop, so the HUD's timers fire only when at() advances
    // time.
    test::RecordedHUD recorded{vt.loop};
    // Refers to the HUD that recorded.hud owns, so it is valid only while recorded.hud still holds
    // it.
    VolumeHUD& hud = *recorded.hud;

    // Moves virtual time to t seconds (whole milliseconds, so 2.2 is exact).
    void at(int ms) { vt.loop.advance(milliseconds(ms) - vt.clock.now()); }
    void showOutput() { hud.show("Output volume", 0.5f, false, std::nullopt, 1.5f); }
    // Keeps the calls whose name matches exactly, as name and time pairs, so tests can count them
    // and check their timestamps.
    std::vector<std::pair<std::string, double>> calls(const char* what) const {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& c : recorded.calls)
            if (c.what == what) out.emplace_back(c.what, c.at);
        return out;
    }
};

// The last show is at 1.0 s, so the fade starts at 1.0 + 1.2 = 2.2 s and the order-out follows at
// 2.2 + 0.25 = 2.45 s. Advancing to 10 s then shows that the hides scheduled by the first two
// shows were dropped.
TEST_F(VolumeHUDTest, StaysUpWhileShownAgainAndFadesAfterTheLastShow) {
    for (int t : {0, 500, 1000}) {
        at(t);
        showOutput();
    }
    at(2199);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::shown) << "1.2 s after the third show, not the first";
    EXPECT_TRUE(calls("fadeOut").empty());
    at(2200);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::fading);
    ASSERT_EQ(calls("fadeOut").size(), 1u);
    EXPECT_DOUBLE_EQ(calls("fadeOut")[0].second, 2.2);
    at(2449);
    EXPECT_TRUE(calls("orderOut").empty());
    at(2450);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::hidden);
    ASSERT_EQ(calls("orderOut").size(), 1u);
    EXPECT_DOUBLE_EQ(calls("orderOut")[0].second, 2.45);
    at(10000);
    EXPECT_EQ(calls("fadeOut").size(), 1u) << "the replaced hides never ran";
    EXPECT_EQ(calls("orderOut").size(), 1u);
}

// The show at 10 s starts a fade at 11.2 s. The show at 11.3 s returns the HUD to shown, and its
// own fade runs from 12.5 s to 12.75 s.
TEST_F(VolumeHUDTest, AShowDuringTheFadeKeepsTheHUDUpForItsFullTime) {
    at(10000);
    showOutput();
    at(11200);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::fading);
    at(11300);  // inside the 0.25 s fade
    showOutput();
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::shown);
    at(11450);  // where the interrupted fade would have ended
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::shown) << "the old fade's end does not hide the new show";
    EXPECT_TRUE(calls("orderOut").empty());
    at(12499);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::shown);
    at(12500);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::fading);
    at(12750);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::hidden);
    EXPECT_EQ(calls("orderOut").size(), 1u);
}

// The fade begins at 2.2 s. A show at 2.3 s cancels it and moves the next fade to 3.5 s, so there
// are two fadeOut calls but only one orderOut.
TEST_F(VolumeHUDTest, ShowsAtZeroHalfAndOneSecondThenOnceMoreDuringTheFade) {
    for (int t : {0, 500, 1000}) {
        at(t);
        showOutput();
    }
    at(2300);  // during the fade that began at 2.2
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::fading);
    showOutput();
    at(2450);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::shown);
    at(3499);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::shown) << "up until 3.5";
    at(3500);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::fading);
    at(3750);
    EXPECT_EQ(hud.phase(), VolumeHUD::Phase::hidden);
    EXPECT_EQ(calls("orderOut").size(), 1u);
    EXPECT_EQ(calls("fadeOut").size(), 2u);
}

// Shows are 2 s apart, longer than 1.2 + 0.25 s, so the HUD is hidden before most of them. Each
// present still carries that show's own title and mute flag, while panelsMade stays at 1.
TEST_F(VolumeHUDTest, OnePanelServesEveryShowAndGetsEachShowsContent) {
    for (int i = 0; i < 50; ++i) {
        at(i * 2000);  // hidden again between most shows
        hud.show("App " + std::to_string(i), 0.01f * static_cast<float>(i), i % 2 == 1, std::nullopt, 2.0f);
        EXPECT_EQ(recorded.last().title, "App " + std::to_string(i));
        EXPECT_EQ(recorded.last().isMuted, i % 2 == 1);
    }
    EXPECT_EQ(recorded.panelsMade, 1);
    EXPECT_EQ(calls("present").size(), 50u);
}

TEST_F(VolumeHUDTest, NoPanelBeforeTheFirstShowAndAGoneHUDHidesNothing) {
    EXPECT_EQ(recorded.panelsMade, 0);
    EXPECT_EQ(hud.panel(), nullptr);
    showOutput();
    // Destroys the HUD while its hide is still pending; the timer must then find nothing to fade.
    recorded.hud.reset();
    at(5000);  // the pending hide holds the HUD weakly
    EXPECT_TRUE(calls("fadeOut").empty());
}

TEST(VolumeHUDViewTest, BarAndTextFollowTheLevel) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float level;
        bool muted;
        float maxLevel;
        float fraction;
        const char* text;
        const char* symbol;
    };
    const Case cases[] = {
        {"output at its maximum", 1.5f, false, 1.5f, 1.0f, "150%", "speaker.wave.2.fill"},
        {"app at 1.0 of 2.0", 1.0f, false, 2.0f, 0.5f, "100%", "speaker.wave.2.fill"},
        {"above the maximum fills once", 1.8f, false, 1.5f, 1.0f, "180%", "speaker.wave.2.fill"},
        {"12.5 rounds away from zero", 0.125f, false, 1.0f, 0.125f, "13%", "speaker.wave.2.fill"},
        {"0.005 is half a percent", 0.005f, false, 1.0f, 0.005f, "1%", "speaker.wave.2.fill"},
        {"0.75", 0.75f, false, 1.5f, 0.5f, "75%", "speaker.wave.2.fill"},
        {"zero", 0.0f, false, 1.5f, 0.0f, "0%", "speaker.wave.2.fill"},
        {"muted", 0.8f, true, 1.5f, 0.0f, "Muted", "speaker.slash.fill"},
        {"maximum zero", 0.5f, false, 0.0f, 0.0f, "50%", "speaker.wave.2.fill"},
        {"maximum negative", 0.5f, false, -1.0f, 0.0f, "50%", "speaker.wave.2.fill"},
        {"maximum NaN", 0.5f, false, nan, 0.0f, "50%", "speaker.wave.2.fill"},
        {"level infinite", inf, false, 1.5f, 1.0f, "0%", "speaker.wave.2.fill"},
        {"message", -1.0f, false, 1.0f, 0.0f, "-100%", "slider.horizontal.3"},
    };
    for (const Case& c : cases) {
        const VolumeHUDView view{"T", c.level, c.muted, std::nullopt, c.maxLevel};
        EXPECT_FLOAT_EQ(view.barFraction(), c.fraction) << c.name;
        EXPECT_EQ(view.symbolName(), c.symbol) << c.name;
        // A view is a message exactly when its level is below zero, and its value text is not
        // checked then.
        EXPECT_EQ(view.isMessage(), c.level < 0) << c.name;
        if (!view.isMessage()) {
            EXPECT_EQ(view.valueText(), c.text) << c.name;
        }
    }
}

// The level times 100 is rounded in float, halves away from zero: 0.125 gives 12.5, which becomes
// 13. Small negatives and -0.0 print as "0%" with no minus sign.
TEST(VolumeHUDViewTest, PercentagesRoundInFloatHalvesAwayFromZero) {
    struct Case {
        float level;
        const char* text;
    };
    // 1.005 × 100 is 100.5 in float (100.4999… in double).
    const Case cases[] = {{0.125f, "13%"},  {0.135f, "14%"},  {0.114f, "11%"},  {0.115f, "12%"},
                          {1.005f, "101%"}, {0.625f, "63%"},  {0.0625f, "6%"},  {1.4375f, "144%"},
                          {-0.0f, "0%"},    {-0.004f, "0%"}};
    for (const Case& c : cases) EXPECT_EQ(hudPercentText(c.level), c.text) << c.level;
    // Beyond every integer type: written out in full, not wrapped around.
    const std::string huge = hudPercentText(1e30f);
    // 1e30 × 100 prints as 33 digits plus the percent sign, which makes 34 characters.
    EXPECT_EQ(huge.size(), 34u) << huge;
    EXPECT_EQ(huge.substr(0, 5), "10000") << huge;
}

}  // namespace
}  // namespace tembrel
