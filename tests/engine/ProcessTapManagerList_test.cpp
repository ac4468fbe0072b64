// Discovery, the application list, the pinned drawer and their operations.
#include <gtest/gtest.h>

#include "TapManagerRig.h"

namespace tembrel {
namespace {

using test::TapManagerRig;

struct App {
    std::int32_t pid;
    std::optional<std::string> name;
    std::optional<std::string> bundleID;
};

// Two processes share one bundle id, so they become one row keyed by the lower pid (420, not 500),
// yet both are tapped. The two "Tool" processes have no id, so each keeps its own row. A volume
// set on row 420 reaches every tap of that application: 420 and 500 both read 0.5, while 600 stays
// at 1.0.
TEST(ProcessTapManagerList, OneRowPerApplicationFromTheLowestPid) {
    TapManagerRig rig;
    rig.addApp(500, "Browser Renderer", "org.example.browser");
    rig.addApp(420, "Browser", "org.example.browser");
    rig.addApp(600, "Tool", std::nullopt);
    rig.addApp(610, "Tool", std::nullopt);
    auto& manager = rig.make();
    manager.start();

    // The pids are expected in ascending order, even though 500 was added before 420.
    EXPECT_EQ(rig.tappedPIDs(), (std::vector<std::int32_t>{420, 500, 600, 610}));
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{420, 600, 610}));  // without an id each has its own row

    manager.setVolume(420, 0.5f);
    EXPECT_EQ(manager.taps().at(420).control->gain.load(), 0.5f);
    EXPECT_EQ(manager.taps().at(500).control->gain.load(), 0.5f);
    EXPECT_EQ(manager.taps().at(600).control->gain.load(), 1.0f);
    EXPECT_EQ(manager.processes().value()[0].volume, 0.5f);
}

// Of five candidates only 720 is tapped: the manager's own pid is skipped, the daemon plays but is
// no running application, and 710 is an application that is not playing. Pid 720 plays but has
// neither name nor id, so its row reads "Unknown" and its aggregate device is named by pid.
TEST(ProcessTapManagerList, TapsOnlyRunningApplicationsOtherThanItself) {
    TapManagerRig rig;
    rig.addApp(TapManagerRig::ownPid, "Tembrel", "org.tembrel.Tembrel");
    SimProcessSpec daemon;
    daemon.pid = 700;
    daemon.signal = SimSignal::sine(440, 0.2f);
    rig.hw.addProcess(daemon);  // plays, but is no application
    rig.addApp(710, "Idle", "org.example.idle", /*playing=*/false);
    rig.addApp(720, std::nullopt, std::nullopt);
    auto& manager = rig.make();
    manager.start();
    // Four ticks of virtual time pass and still no other process is tapped.
    rig.vt.advance(4);

    EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{720});
    ASSERT_EQ(manager.processes().value().size(), 1u);
    const AudioProcess& row = manager.processes().value()[0];
    EXPECT_EQ(row.name, "Unknown");
    EXPECT_EQ(row.bundleIdentifier, std::nullopt);
    EXPECT_EQ(rig.hw.aggregateDescription(manager.taps().at(720).aggregateDeviceID)->name, "Tembrel \u2013 PID 720");
}

// The callback maps 310 to pid 300. The tap stays on 310, the helper that plays, but takes the
// bundle id, the row name and the aggregate name of 300's application. refreshProcesses runs here
// without start.
TEST(ProcessTapManagerList, HelperIsTappedUnderItsResponsibleApplication) {
    TapManagerRig rig;
    rig.addApp(300, "Browser", "org.example.browser", /*playing=*/false);
    rig.addApp(310, "Browser Web Content", "org.example.browser.WebContent");
    auto& manager = rig.make([](std::int32_t pid) { return pid == 310 ? 300 : pid; });
    manager.refreshProcesses();
    ASSERT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{310});
    EXPECT_EQ(manager.taps().at(310).bundleID, "org.example.browser");
    EXPECT_EQ(rig.hw.aggregateDescription(manager.taps().at(310).aggregateDeviceID)->name, "Tembrel \u2013 Browser");
    EXPECT_EQ(manager.processes().value()[0].name, "Browser");
    EXPECT_EQ(manager.bundleID(310), "org.example.browser");
}

// Radio only goes silent, while music's process and running application both disappear. One
// refresh interval later only 430 is tapped and listed, and exactly one aggregate device is still
// alive.
TEST(ProcessTapManagerList, ExitedApplicationLosesTapAndRowSilentOneKeepsThem) {
    TapManagerRig rig;
    const AudioObjectID music = rig.addApp(420, "Music", "org.example.music");
    const AudioObjectID radio = rig.addApp(430, "Radio", "org.example.radio");
    auto& manager = rig.make();
    manager.start();
    rig.hw.setProcessPlaying(radio, false);
    rig.hw.removeProcess(music);
    rig.ws.removeRunningApplication(420);
    rig.vt.advance(ProcessTapManager::refreshInterval);
    EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{430});
    EXPECT_EQ(rig.rowIDs(), std::vector<std::int32_t>{430});
    EXPECT_EQ(rig.hw.liveObjects().aggregates, 1u);
}

// Each case builds a fresh rig, stores both lists before make, refreshes once and compares the row
// ids. Every row's isPinned must equal whether its bundle id is in the pinned list, so a row
// without an id is never pinned.
TEST(ProcessTapManagerList, RowsSortPinnedThenStoredOrderThenName) {
    struct Case {
        const char* what;
        std::vector<App> apps;
        std::vector<std::string> pinned, order;
        std::vector<std::int32_t> expected;
    };
    // Traces: Alpha(11) < beta(10) < gamma(12) ignoring case. Pinned a stays ahead of b although
    // the order lists b first. With order y, z the result is 11, 10, followed by Apple(12) and
    // bee(13) by name. Inside the pinned group, order d, c gives 13, 12, then a(10), and unpinned
    // b(11) comes last. "Same" and "same" tie ignoring case, so the pids ascend.
    const Case cases[] = {
        {"by name ignoring case",
         {{10, "beta", "b"}, {11, "Alpha", "a"}, {12, "gamma", "g"}},
         {},
         {},
         {11, 10, 12}},
        {"pinned first, even against the stored order",
         {{10, "A", "a"}, {11, "B", "b"}},
         {"a"},
         {"b", "a"},
         {10, 11}},
        {"stored order before name; unlisted and id-less rows after, by name",
         {{10, "Zed", "z"}, {11, "yak", "y"}, {12, "Apple", "p"}, {13, "bee", std::nullopt}},
         {},
         {"y", "z"},
         {11, 10, 12, 13}},
        {"within the pinned group too",
         {{10, "A", "a"}, {11, "B", "b"}, {12, "C", "c"}, {13, "D", "d"}},
         {"c", "d", "a"},
         {"d", "c"},
         {13, 12, 10, 11}},
        {"equal names keep ascending pids", {{12, "Same", std::nullopt}, {11, "same", std::nullopt}}, {}, {}, {11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TapManagerRig rig;
        for (const App& a : c.apps) rig.addApp(a.pid, a.name, a.bundleID);
        rig.storeTexts(ProcessTapManager::pinnedKey, c.pinned);
        rig.storeTexts(ProcessTapManager::orderKey, c.order);
        rig.make().refreshProcesses();
        EXPECT_EQ(rig.rowIDs(), c.expected);
        for (const AudioProcess& row : rig.manager->processes().value())
            EXPECT_EQ(row.isPinned, row.bundleIdentifier && std::find(c.pinned.begin(), c.pinned.end(),
                                                                      *row.bundleIdentifier) != c.pinned.end());
    }
}

// Pinned "listed" is a playing row, so it is left out of the drawer. "gone" is neither running nor
// installed, so it is dropped. "running.idle" runs but is silent, so it is in the drawer with its
// fourth field true, showing the running application's name "Waiting". Installed "Beta.app" is
// shown as "Beta", and inst.a carries its stored volume 0.25 and mute.
TEST(ProcessTapManagerList, DrawerHoldsPinnedApplicationsThatAreNotListed) {
    TapManagerRig rig;
    rig.addApp(10, "Listed", "listed");
    rig.addApp(20, "Waiting", "running.idle", /*playing=*/false);
    rig.ws.install("inst.b", {"/apps/Beta.app.desktop", "Beta.app", AppIcon{"beta"}});
    rig.ws.install("inst.a", {"/apps/alpha.desktop", "Alpha", std::nullopt});
    rig.ws.install("inst.c", {"/apps/c.desktop", "Gamma", std::nullopt});
    rig.storeTexts(ProcessTapManager::pinnedKey, {"listed", "inst.b", "gone", "inst.a", "running.idle", "inst.c"});
    rig.storeTexts(ProcessTapManager::orderKey, {"inst.c", "running.idle"});
    AppAudioPref quiet;
    quiet.volume = 0.25f;
    quiet.isMuted = true;
    AppAudioPrefsStore(rig.defaults).setPref(quiet, "inst.a");
    rig.make().refreshProcesses();

    // Stored order first, then by code point ("inst.a" < "inst.b"); not installed: dropped.
    const std::vector<PinnedApp> expected{
        {"inst.c", "Gamma", std::nullopt, false, 1.0f, false},
        {"running.idle", "Waiting", std::nullopt, true, 1.0f, false},
        {"inst.a", "Alpha", std::nullopt, false, 0.25f, true},
        {"inst.b", "Beta", AppIcon{"beta"}, false, 1.0f, false},
    };
    EXPECT_EQ(rig.manager->pinnedInactive().value(), expected);
    // The installed record's icon reaches the drawer entry.
    EXPECT_EQ(rig.manager->pinnedInactive().value()[3].icon, AppIcon{"beta"});
    EXPECT_EQ(rig.rowIDs(), std::vector<std::int32_t>{10});
    EXPECT_TRUE(rig.manager->processes().value()[0].isPinned);
    // An id that is neither running nor installed has no pinned entry.
    EXPECT_EQ(rig.manager->pinnedApp("gone"), std::nullopt);
}

// The order key is stored after make but before the first refresh; "old" names no application. The
// initial rows are A first by stored order, then B, C by name, then Zz.
TEST(ProcessTapManagerList, PinUnpinAndMovesWriteTheStoredLists) {
    TapManagerRig rig;
    rig.addApp(10, "A", "a");
    rig.addApp(11, "B", "b");
    rig.addApp(12, "C", "c");
    rig.addApp(13, "Zz", std::nullopt);
    rig.ws.install("d", {"/apps/d.desktop", "D", std::nullopt});
    rig.ws.install("e", {"/apps/e.desktop", "E", std::nullopt});
    auto& manager = rig.make();
    rig.storeTexts(ProcessTapManager::orderKey, {"old", "a"});
    manager.refreshProcesses();
    ASSERT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{10, 11, 12, 13}));

    manager.togglePin(12);
    EXPECT_EQ(rig.storedTexts(ProcessTapManager::pinnedKey), std::vector<std::string>{"c"});
    // Pinning rewrites the key and re-sorts at once, so pinned 12 leads.
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{12, 10, 11, 13}));  // refreshed at once
    manager.togglePin(13);  // no application id: nothing
    EXPECT_EQ(rig.storedTexts(ProcessTapManager::pinnedKey), std::vector<std::string>{"c"});

    // Pinned and unpinned rows never mix; position 1 onto position 3 among the unpinned.
    manager.moveProcess(12, 10);
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{12, 10, 11, 13}));
    // Among the unpinned [10, 11, 13], 10 takes 13's place, giving [11, 13, 10]. The stored order
    // is rewritten as the visible ids c, b, a (13 has none) followed by the unseen "old".
    manager.moveProcess(10, 13);
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{12, 11, 13, 10}));
    EXPECT_EQ(rig.storedTexts(ProcessTapManager::orderKey), (std::vector<std::string>{"c", "b", "a", "old"}));
    manager.refreshProcesses();  // the next refresh sorts by the new order
    // 13 has no stored place, so after the refresh it falls back behind b and a by name.
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{12, 11, 10, 13}));

    manager.unpin("c");
    manager.unpin("never");  // still rewrites the key and refreshes
    EXPECT_TRUE(rig.storedTexts(ProcessTapManager::pinnedKey).empty());
    // Unpinning an unknown id still writes an empty array, so the key exists rather than being
    // absent.
    EXPECT_TRUE(rig.defaults.arrayValue(ProcessTapManager::pinnedKey).has_value());

    // Drawer moves: pinned rows first, then the drawer in its new order, then the rest.
    rig.storeTexts(ProcessTapManager::pinnedKey, {"a", "d", "e"});
    manager.refreshProcesses();
    ASSERT_EQ(manager.pinnedInactive().value().size(), 2u);
    EXPECT_EQ(manager.pinnedInactive().value()[0].bundleID, "d");
    manager.movePinnedApp("d", "e");
    EXPECT_EQ(manager.pinnedInactive().value()[0].bundleID, "e");
    // The order is rebuilt as the pinned row a, then the drawer in its new order e, d, then the
    // earlier entries c, b, old without the moved ones.
    EXPECT_EQ(rig.storedTexts(ProcessTapManager::orderKey),
              (std::vector<std::string>{"a", "e", "d", "c", "b", "old"}));
    // "a" is pinned but is a row, not a drawer entry.
    manager.movePinnedApp("e", "a");  // not in the drawer: nothing
    EXPECT_EQ(manager.pinnedInactive().value()[0].bundleID, "e");
}

// A running id activates that application (pid 10) even while it is silent. An installed id is
// launched by its path, and an unknown id does neither, so there is exactly one activation and one
// open.
TEST(ProcessTapManagerList, OpenAppActivatesOrLaunches) {
    TapManagerRig rig;
    rig.addApp(10, "Running", "run", /*playing=*/false);
    rig.ws.install("inst", {"/apps/inst.desktop", "Inst", std::nullopt});
    auto& manager = rig.make();
    manager.openApp("run");
    manager.openApp("inst");
    manager.openApp("nowhere");
    ASSERT_EQ(rig.ws.activated().size(), 1u);
    EXPECT_EQ(rig.ws.activated()[0].processIdentifier, 10);
    EXPECT_EQ(rig.ws.opened(), std::vector<std::string>{"/apps/inst.desktop"});
}

// The rows are Zed x.yz (10), Web x.y.web (11) and Plain without an id (12). In these cases a
// front id that is a dotted prefix of a row id matches, but "x.yz.other" matches nothing even
// though row x.yz prefixes it. Name matching works without any id. Only the pid-50 fronts are
// added as running applications, because pid 10 already runs.
TEST(ProcessTapManagerList, FrontApplicationMatchesItsRow) {
    struct Case {
        const char* what;
        RunningApplication front;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        {"same pid", {10, "Zed", "x.yz", std::nullopt}, 10},
        {"x.y matches a row x.y.web", {50, std::nullopt, "x.y", std::nullopt}, 11},
        {"x.y does not match x.yz", {50, std::nullopt, "x.yz.other", std::nullopt}, std::nullopt},
        {"exact id", {50, std::nullopt, "x.yz", std::nullopt}, 10},
        {"same name", {50, "Plain", std::nullopt, std::nullopt}, 12},
        {"no match", {50, "Nothing", "no.match", std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TapManagerRig rig;
        rig.addApp(10, "Zed", "x.yz");
        rig.addApp(11, "Web", "x.y.web");
        rig.addApp(12, "Plain", std::nullopt);
        auto& manager = rig.make();
        manager.refreshProcesses();
        if (c.front.processIdentifier == 50) rig.ws.addRunningApplication(c.front);
        rig.ws.setFrontmost(c.front.processIdentifier);
        const auto row = manager.frontmostProcess();
        EXPECT_EQ(row ? std::optional<std::int32_t>(row->id) : std::nullopt, c.expected);
    }
    TapManagerRig rig;
    rig.make();
    // With no rows and no frontmost application the result is empty.
    EXPECT_EQ(rig.manager->frontmostProcess(), std::nullopt);
}

}  // namespace
}  // namespace tembrel
