/*
 * Drives AppListController against a recording store that logs each call it receives as text. The
 * tests compare those logs with what each user action should send. EQ changes go through the band
 * rule before they reach the store. Expanded rows and drag state live in each controller. The
 * drawer-open flag lives in preferences, where two controllers share it.
 */
#include <gtest/gtest.h>

#include "RecordingStoreCalls.h"
#include "ui/mixer/model/AppListController.h"

namespace tembrel {
namespace {

using Log = std::vector<std::string>;

struct ControllerFixture : ::testing::Test {
    Preferences defaults;
    test::RecordingStoreCalls calls;
    // The drawer flag is read and written through a preference key that defaults to closed; a
    // second controller built the same way sees the same value.
    AppListController list{calls, AppStorageBool::shared(defaults, AppListController::pinnedDrawerOpenKey, false)};

    // Derives the name and bundle identifier from the pid, so every test row has an application id
    // unless a test clears it.
    static AudioProcess row(std::int32_t pid, AppEQ eq = {}) {
        AudioProcess p;
        p.id = pid;
        p.name = "App " + std::to_string(pid);
        p.bundleIdentifier = "org.example." + std::to_string(pid);
        p.eq = eq;
        return p;
    }
};

// Only volume and mute changes end with setActivePresetID(none). The muted row's toggleMute logs
// setMuted(false, 7). The treble value 4.2 snaps to 4 while bass 1 and voice 3 are kept. Pin,
// device, reset and expand changes never touch the active preset.
TEST_F(ControllerFixture, OnlyVolumeAndMuteClearTheActivePreset) {
    AudioProcess p = row(7, {1, 2, 3});
    p.isMuted = true;
    const struct {
        std::function<void()> action;
        Log calls;
    } cases[] = {
        {[&] { list.setVolume(p, 0.5f); }, {"setVolume(7, 0.5)", "setActivePresetID(none)"}},
        {[&] { list.toggleMute(p); }, {"setMuted(false, 7)", "setActivePresetID(none)"}},
        {[&] { list.togglePin(p); }, {"togglePin(7)"}},
        {[&] { list.setOutputDevice(p, "phones"); }, {"setOutputDevice(phones, 7)"}},
        {[&] { list.setOutputDevice(p, std::nullopt); }, {"setOutputDevice(none, 7)"}},
        {[&] { list.setEQBand(p, EQBand::treble, 4.2f); }, {"setEQ(7, 1, 4, 3)"}},
        {[&] { list.resetSound(p); }, {"setEQ(7, 0, 0, 0)"}},
        {[&] { list.toggleExpanded(7); }, {}},
    };
    for (const auto& c : cases) {
        // The log is cleared first, so each case is compared only with its own calls.
        calls.log.clear();
        c.action();
        EXPECT_EQ(calls.log, c.calls);
    }
}

// Starting from bands -4.5, 2, 6: a bass slider at 0.55 falls in the dead zone and gives 0, and
// 0.6 gives 0.5. A treble of 0.75 rounds to 1, and -1.25 rounds to -1.5. A voice of 8.8 rounds to
// 9, and a bass of 11.8 rounds to 12. The other two bands reach setEQ unchanged.
TEST_F(ControllerFixture, BandRuleReachesSetEQWithTheOtherTwoBandsKept) {
    const AudioProcess p = row(3, {-4.5f, 2, 6});
    const struct {
        EQBand band;
        float slider;
        const char* call;
    } cases[] = {
        {EQBand::bass, 0.55f, "setEQ(3, 0, 2, 6)"},      {EQBand::bass, 0.6f, "setEQ(3, 0.5, 2, 6)"},
        {EQBand::treble, 0.75f, "setEQ(3, -4.5, 1, 6)"}, {EQBand::treble, -1.25f, "setEQ(3, -4.5, -1.5, 6)"},
        {EQBand::voice, 8.8f, "setEQ(3, -4.5, 2, 9)"},   {EQBand::bass, 11.8f, "setEQ(3, 12, 2, 6)"},
    };
    for (const auto& c : cases) {
        calls.log.clear();
        list.setEQBand(p, c.band, c.slider);
        EXPECT_EQ(calls.log, Log{c.call});
    }
}

// With no bundle identifier there is nothing to pin by, so the store gets no call at all.
TEST_F(ControllerFixture, PinOfAProcessWithoutAnApplicationIdCallsNothing) {
    AudioProcess p = row(9);
    p.bundleIdentifier.reset();
    list.togglePin(p);
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(ControllerFixture, ExpandedRowsAreTheViewsOwnAndNeverPruned) {
    list.toggleExpanded(4);
    EXPECT_TRUE(list.isExpanded(4));
    EXPECT_FALSE(list.isExpanded(5));
    list.toggleExpanded(4);
    EXPECT_FALSE(list.isExpanded(4));
    // Row 4 is left open, so the check below shows the second controller does not inherit it.
    list.toggleExpanded(4);
    // Another view's list has its own open rows.
    AppListController other{calls, AppStorageBool::shared(defaults, AppListController::pinnedDrawerOpenKey, false)};
    EXPECT_FALSE(other.isExpanded(4));
    EXPECT_TRUE(list.isExpanded(4));
}

TEST_F(ControllerFixture, LiveReorderMovesOnEnterAndOnlyWithinItsKind) {
    // A row's drag item is its id as text; entering its own row moves nothing, while entering row
    // 2 moves 3 before 2 once, as the log shows.
    EXPECT_EQ(list.appRowDragItem(3), "3");
    EXPECT_FALSE(list.appRowDropEntered(3));  // its own row
    EXPECT_TRUE(list.appRowDropEntered(2));
    EXPECT_FALSE(list.pinnedRowDropEntered("org.a"));  // rows never move into the drawer
    EXPECT_EQ(calls.log, Log{"moveProcess(3, 2)"});

    // A drop on a drawer entry ends only the drawer's drag.
    list.pinnedRowPerformDrop();
    // The app-row drag is still recorded after the drawer's drop, and it ends only with
    // appRowPerformDrop.
    EXPECT_EQ(list.draggingID(), 3);
    list.appRowPerformDrop();
    EXPECT_EQ(list.draggingID(), std::nullopt);

    calls.log.clear();
    // A drawer drag is ignored by app rows and reorders only among drawer entries, by bundle id.
    EXPECT_EQ(list.pinnedRowDragItem("org.b"), "org.b");
    EXPECT_FALSE(list.appRowDropEntered(2));
    EXPECT_TRUE(list.pinnedRowDropEntered("org.a"));
    EXPECT_EQ(calls.log, Log{"movePinnedApp(org.b, org.a)"});
}

// Ending both drags clears both remembered items, so later entries on any target find no drag of
// theirs and log nothing.
TEST_F(ControllerFixture, ADragEndedOutsideEveryTargetForgetsItsItem) {
    list.appRowDragItem(3);
    list.pinnedRowDragItem("org.b");
    list.appRowDragEnded();
    list.pinnedRowDragEnded();
    EXPECT_EQ(list.draggingID(), std::nullopt);
    EXPECT_EQ(list.draggingPinnedID(), std::nullopt);
    // A later drag that is not ours reaches the targets: nothing moves.
    EXPECT_FALSE(list.appRowDropEntered(2));
    EXPECT_FALSE(list.pinnedRowDropEntered("org.a"));
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(ControllerFixture, DrawerOpenFlagIsStoredAndSharedWithTheOtherView) {
    AppListController other{calls, AppStorageBool::shared(defaults, AppListController::pinnedDrawerOpenKey, false)};
    std::vector<bool> seen;
    auto sub = other.pinnedDrawerOpen().sink([&](bool v) { seen.push_back(v); });
    list.togglePinnedDrawer();
    EXPECT_EQ(defaults.boolValue(AppListController::pinnedDrawerOpenKey), true);
    other.togglePinnedDrawer();
    // The sink gets the current false at subscription, then true from the first controller's
    // toggle, then false from the other's.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(list.pinnedDrawerOpen().value());

    PinnedApp e;
    e.bundleID = "org.a";
    list.openPinnedApp(e);
    list.unpinApp(e);
    // Opening and unpinning a drawer entry forward its bundle id to the store unchanged.
    EXPECT_EQ(calls.log, (Log{"openApp(org.a)", "unpin(org.a)"}));
}

}  // namespace
}  // namespace tembrel
