/*
 * Checks two text helpers. percentageText multiplies by 100 in float, truncates toward zero, and
 * gives a dash for values that are not finite or are too large. platformText rewrites texts that
 * name the other desktop into their Linux wording, using the platformCounterparts table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/common/model/Percentage.h"
#include "ui/common/model/PlatformTexts.h"

namespace tembrel {
namespace {

TEST(PercentageText, TruncatesTheFloatProductTowardZero) {
    // Truncation shows in the cases: the float product for 0.53 lands just below 53 and reads 52%,
    // and likewise 0.59 gives 58%, 1.05 gives 104% and 1.18 gives 117%; -0.004 truncates to 0 and
    // prints with no sign.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "50%"},   {0.999f, "99%"},  {0.53f, "52%"},  {0.57f, "57%"},  {0.59f, "58%"},
        {1.0f, "100%"},  {1.05f, "104%"},  {1.18f, "117%"}, {2.0f, "200%"},  {0.0f, "0%"},
        {-0.0f, "0%"},   {-0.004f, "0%"},  {-0.5f, "-50%"},
        {std::nanf(""), "\u2014"}, {inf, "\u2014"}, {-inf, "\u2014"},
        // Beyond a 64-bit integer: no cast, a dash.
        {1e17f, "\u2014"}, {-1e17f, "\u2014"}, {std::numeric_limits<float>::max(), "\u2014"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentageText(c.value), c.text) << c.value;
}

// Each pair is a designed text and what is shown; the last case shows that every occurrence is
// replaced, not only the first.
TEST(PlatformText, EveryTextNamingTheOtherDesktopUsesTheLinuxWord) {
    const struct {
        const char* designed;
        const char* shown;
    } cases[] = {
        {"Auto (follow macOS)", "Auto (follow the system)"},
        {"Everything stays on your Mac. No accounts, no tracking, no data collected.",
         "Everything stays on your computer. No accounts, no tracking, no data collected."},
        {"Switch to Menu Bar", "Switch to Tray"},
        {"Switch to Menu Bar mode \u2014 hides the window and Dock icon; Tembrel lives in the menu bar at the top of "
         "the screen.",
         "Switch to Tray mode \u2014 hides the window and taskbar entry; Tembrel lives in the system tray."},
        // The tray is not always at the top of the screen.
        {"Tucked away in the menu bar, with no Dock icon. Click the icon at the top of the screen to open it.",
         "Tucked away in the system tray, with no taskbar entry. Click its icon in the system tray to open it."},
        {"Open System Settings", "Open system settings"},
        {"Scroll over the menu bar icon", "Scroll over the tray icon"},
        {"Scroll on menu bar icon", "Scroll on tray icon"},
        {"from a window or your menu bar", "from a window or the system tray"},
        {"switch to menu bar only any time", "switch to tray only any time"},
        // Texts that name nothing of the other desktop stand as they are.
        {"Save Current Levels\u2026", "Save Current Levels\u2026"},
        {"", ""},
        {"macOS and macOS", "the system and the system"},
    };
    for (const auto& c : cases) EXPECT_EQ(platformText(c.designed), c.shown) << c.designed;
}

TEST(PlatformText, NoReplacementLeavesAnotherEntryBehind) {
    // Applying the table twice changes nothing more: no entry's result names the other desktop.
    for (const auto& [from, to] : platformCounterparts()) {
        // For each table entry, the rewritten source must come back unchanged from a second pass
        // and must no longer contain the source phrase.
        const std::string once = platformText(from);
        EXPECT_EQ(platformText(once), once) << from;
        EXPECT_EQ(once.find(from), std::string::npos) << from;
    }
}

}  // namespace
}  // namespace tembrel
