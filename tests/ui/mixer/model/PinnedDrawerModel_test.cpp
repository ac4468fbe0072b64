/*
 * Checks the value models behind the list's layout and the pinned drawer. AppListLayout decides
 * which parts show from the row count, the pinned count and the drawer's open state, and picks the
 * empty text. PinnedDrawerHeader formats the header. PinnedEntryModel turns one pinned app into
 * its status, level and button title.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/mixer/model/PinnedDrawerModel.h"

namespace tembrel {
namespace {

// Rows and hint show only when rows exist, and the empty text shows otherwise. The drawer shows
// whenever anything is pinned, and its entries show only when it is also open.
TEST(AppListLayout, RowsHintEmptyTextAndDrawerByListSizes) {
    const struct {
        std::size_t rows;
        std::size_t pinned;
        bool open;
        AppListLayout layout;
    } cases[] = {
        // rows, hint, empty text, drawer, entries
        {0, 0, false, {false, false, true, false, false}},
        {0, 0, true, {false, false, true, false, false}},
        {3, 0, true, {true, true, false, false, false}},
        {0, 2, false, {false, false, true, true, false}},
        {0, 2, true, {false, false, true, true, true}},
        {4, 1, true, {true, true, false, true, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(AppListLayout::make(c.rows, c.pinned, c.open), c.layout);
}

// An empty list while the audio server is away says so: nothing can be playing.
TEST(AppListLayout, TheEmptyTextSaysWhenTheAudioServerIsNotRunning) {
    // The argument is whether the audio server is running.
    EXPECT_EQ(AppListLayout::emptyText(true), "No apps are currently playing audio.");
    EXPECT_EQ(AppListLayout::emptyText(false), "The audio server is not running.");
}

// The count is the number passed in, as text. The chevron and help text describe what clicking the
// header will do.
TEST(PinnedDrawerHeader, CountChevronAndHelpFollowTheOpenState) {
    const auto closed = PinnedDrawerHeader::make(3, false);
    EXPECT_EQ(closed.title, "Pinned");
    EXPECT_EQ(closed.countText, "3");
    EXPECT_EQ(closed.chevronSymbol, "chevron.down");
    EXPECT_EQ(closed.helpText, "Show pinned apps that aren't playing");
    const auto open = PinnedDrawerHeader::make(12, true);
    EXPECT_EQ(open.countText, "12");
    EXPECT_EQ(open.chevronSymbol, "chevron.up");
    EXPECT_EQ(open.helpText, "Hide pinned apps");
}

// A running app reads as open but not playing and offers Show; one that is not running offers
// Open. Muted replaces the level text, a volume of 0.8 reads 80%, and NaN gives an em dash.
TEST(PinnedEntryModel, StatusLevelAndButtonByState) {
    const struct {
        bool running;
        bool muted;
        float volume;
        const char* status;
        const char* level;
        const char* button;
    } cases[] = {
        {true, false, 0.8f, "Open \u00b7 not playing", "80%", "Show"},
        {false, false, 1.0f, "Not open", "100%", "Open"},
        {false, true, 0.8f, "Not open", "Muted", "Open"},
        {true, false, std::nanf(""), "Open \u00b7 not playing", "\u2014", "Show"},
    };
    for (const auto& c : cases) {
        PinnedApp e;
        e.bundleID = "org.a";
        e.isRunning = c.running;
        e.isMuted = c.muted;
        e.volume = c.volume;
        const PinnedEntryModel m = PinnedEntryModel::make(e);
        EXPECT_EQ(m.status, c.status);
        EXPECT_EQ(m.levelText, c.level);
        EXPECT_EQ(m.buttonTitle, c.button);
    }
}

}  // namespace
}  // namespace tembrel
