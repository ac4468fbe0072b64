/*
 * Tests DisplayModeController against fakes that each append a short string to one journal in
 * World, so every test drives the controller through its public calls and compares the exact order
 * of effects. Rig builds the fakes and hands them to the controller together with the virtual-time
 * loop. Tests step that loop with runUntilIdle or advance to show that work scheduled for a later
 * turn does not happen inside a callback. Callbacks the controller passes to the fakes (tray
 * watch, dismiss watchers, popover height report) are kept in World, so tests can fire them as the
 * desktop would. Cases cover window and tray modes, a tray that is missing, goes or returns,
 * popover toggling, height limits and reports, and what dismisses the popover.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/DisplayModeController.h"
#include "support/QtApplication.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

using Entries = std::vector<std::string>;

// Fakes that write what the controller asks of them into one journal.
struct World {
    // Its loop is shared with the controller; runUntilIdle runs deferred work and advance moves
    // the clock, which the half-second merge cases need.
    test::VirtualTime vt;
    Entries journal;
    bool trayAvailable = true;
    // Whether the tray of the icon made last still shows it.
    bool iconHosted = true;
    // Every FakeStatusItem reports this as its place; nullopt makes the place unknown, the case
    // where a click outside followed by the icon's own click counts as one.
    std::optional<QRect> iconGeometry = QRect(1200, 0, 24, 24);
    // Returned by visibleScreenHeight whatever anchor is passed, so it alone decides the popover's
    // maximum height.
    std::optional<double> screenHeight = 1000;
    // An activation carrying this pid is the program's own and must not dismiss the popover.
    std::int64_t ownPid = 4242;
    MenuBarIconStyle style = MenuBarIconStyle::branded;
    int opensCounted = 0;
    // Counts popovers made and numbers them, so the first is journaled as popover1.
    int popoversMade = 0;
    // Each maximum height passed to makePopover, in order.
    std::vector<double> maxHeights;
    // The live watchers, by source.
    std::map<std::string, int> liveMonitors;
    // Each handler stays set after its monitor is destroyed, so a test can still fire a handler
    // whose watch has ended.
    std::function<void(QPoint)> click;
    std::function<void()> inactive, desktopChanged;
    std::function<void(std::optional<std::int64_t>)> activated;
    std::function<void(double)> reportHeight;  // the newest popover's
    std::optional<QRect> shownAt;
    std::function<void()> trayChanged;  // while a watch for a tray is on
};

// Journals its construction as tray.make and its destruction as tray.remove, so a deferred release
// shows up as its own entry after the loop runs.
struct FakeStatusItem final : StatusItem {
    World& w;
    explicit FakeStatusItem(World& world) : w(world) { w.journal.push_back("tray.make"); }
    ~FakeStatusItem() override { w.journal.push_back("tray.remove"); }
    void setImage(const QIcon& image, bool isTemplate) override {
        // isTemplate picks "template" or "symbol"; the style tests show the branded style gives
        // template and the generic one gives symbol.
        w.journal.push_back(std::string("tray.image") + (isTemplate ? " template" : " symbol") +
                            (image.isNull() ? " null" : ""));
    }
    void setToolTip(const QString& text) override { w.journal.push_back("tray.tip " + text.toStdString()); }
    void setVisible(bool visible) override {
        shown = visible;
        w.journal.push_back(visible ? "tray.show" : "tray.hide");
    }
    bool isVisible() const override { return shown; }
    std::optional<QRect> geometry() const override { return w.iconGeometry; }
    bool hasHost() const override { return w.iconHosted; }
    // Starts hidden; only setVisible changes it.
    bool shown = false;
};

struct FakeProvider final : StatusItemProvider {
    World& w;
    explicit FakeProvider(World& world) : w(world) {}
    bool isAvailable() const override { return w.trayAvailable; }
    // Each call makes a new icon, and its constructor journals tray.make.
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<FakeStatusItem>(w); }
    Cancellable watchAvailability(std::function<void()> onChange) override {
        w.trayChanged = std::move(onChange);
        // Cancelling empties World::trayChanged, so tests check whether a tray watch is on by
        // testing that function for emptiness.
        return Cancellable([&world = w] { world.trayChanged = nullptr; });
    }
};

struct FakeWindow final : ShellWindow {
    World& w;
    bool visible = false;
    bool key = false;
    explicit FakeWindow(World& world) : w(world) { w.journal.push_back("window.make"); }
    bool isVisible() const override { return visible; }
    bool isKey() const override { return key; }
    void makeKeyAndOrderFront() override {
        // Sets visible and key together; a later window-mode apply then finds a visible key window
        // and journals only window.front.
        visible = key = true;
        w.journal.push_back("window.front");
    }
    void orderOut() override {
        visible = key = false;
        w.journal.push_back("window.out");
    }
};

struct FakePopover final : ShellPopover {
    World& w;
    int number;
    bool shown = false;
    double height = 0;
    // n comes from World::popoversMade, so numbers rise with each popover made.
    FakePopover(World& world, int n) : w(world), number(n) {}
    bool isShown() const override { return shown; }
    double preferredContentHeight() const override { return height; }
    void setPreferredContentSize(double width, double h) override {
        height = h;
        // Width is cut to an integer and height to one decimal by truncating std::to_string after
        // the first digit past the point: 419.4 gives "419.400000", then "419.4"; 640 gives
        // "640.0".
        w.journal.push_back("popover" + std::to_string(number) + ".size " + std::to_string(int(width)) + "x" +
                            std::to_string(h).substr(0, std::to_string(h).find('.') + 2));
    }
    void show(std::optional<QRect> anchor) override {
        shown = true;
        // Records the anchor so a test can check the popover was shown at the icon's place.
        w.shownAt = anchor;
        w.journal.push_back("popover" + std::to_string(number) + ".show");
    }
    void close() override {
        shown = false;
        w.journal.push_back("popover" + std::to_string(number) + ".close");
    }
};

struct FakeViews final : DisplayViews {
    World& w;
    explicit FakeViews(World& world) : w(world) {}
    std::unique_ptr<ShellWindow> makeMainWindow() override { return std::make_unique<FakeWindow>(w); }
    std::unique_ptr<ShellPopover> makePopover(double maxHeight, std::function<void(double)> onHeight) override {
        w.maxHeights.push_back(maxHeight);
        // Replaced by each new popover's callback; an earlier one survives only where a test
        // copies it first.
        w.reportHeight = std::move(onHeight);
        // Pre-increment, so the first popover is numbered 1.
        return std::make_unique<FakePopover>(w, ++w.popoversMade);
    }
    void recordOpen() override {
        ++w.opensCounted;
        w.journal.push_back("recordOpen");
    }
};

struct FakeApplication final : ApplicationShell {
    World& w;
    ActivationPolicy policy = ActivationPolicy::regular;
    explicit FakeApplication(World& world) : w(world) {}
    void setActivationPolicy(ActivationPolicy p) override {
        policy = p;
        w.journal.push_back(p == ActivationPolicy::regular ? "policy regular" : "policy accessory");
    }
    ActivationPolicy activationPolicy() const override { return policy; }
    void activateIgnoringOtherApps() override { w.journal.push_back("activate"); }
    // The anchor is ignored; World::screenHeight is the only input.
    std::optional<double> visibleScreenHeight(std::optional<QRect>) const override { return w.screenHeight; }
    std::int64_t ownProcessId() const override { return w.ownPid; }
};

struct FakeMonitor final : DismissMonitor {
    World& w;
    std::string source;
    // operator[] creates the source's count at zero before the increment.
    FakeMonitor(World& world, std::string s) : w(world), source(std::move(s)) { ++w.liveMonitors[source]; }
    ~FakeMonitor() override { --w.liveMonitors[source]; }
};

struct FakeDismissSources final : DismissSources {
    World& w;
    explicit FakeDismissSources(World& world) : w(world) {}
    // Each of the four watches stores its handler and returns a monitor tagged with its source, so
    // an open popover shows four live monitors.
    std::unique_ptr<DismissMonitor> watchClicksOutside(std::function<void(QPoint)> f) override {
        w.click = std::move(f);
        return std::make_unique<FakeMonitor>(w, "click");
    }
    std::unique_ptr<DismissMonitor> watchApplicationInactive(std::function<void()> f) override {
        w.inactive = std::move(f);
        return std::make_unique<FakeMonitor>(w, "inactive");
    }
    std::unique_ptr<DismissMonitor> watchDesktopChanges(std::function<void()> f) override {
        w.desktopChanged = std::move(f);
        return std::make_unique<FakeMonitor>(w, "desktop");
    }
    std::unique_ptr<DismissMonitor> watchWindowActivations(
        std::function<void(std::optional<std::int64_t>)> f) override {
        w.activated = std::move(f);
        return std::make_unique<FakeMonitor>(w, "activation");
    }
};

struct Rig {
    World w;
    // Its destructor, run first, leaves World alive while the controller's watches are released.
    std::shared_ptr<DisplayModeController> controller;
    Rig() {
        test::qtApplication();
        DisplayModeController::Parts parts{std::make_shared<FakeViews>(w), std::make_shared<FakeApplication>(w),
                                           std::make_shared<FakeProvider>(w), std::make_shared<FakeDismissSources>(w),
                                           [this] { return w.style; }};
        controller = DisplayModeController::create(std::move(parts), w.vt.loop);
    }
    // The popover's height callback holds the controller: it goes first, while
    // the world its watches reach is still whole.
    ~Rig() {
        controller.reset();
        w.reportHeight = nullptr;
    }
    // Returns the journal and leaves it empty, so each expectation covers only what happened since
    // the previous take.
    Entries take() { return std::exchange(w.journal, {}); }
    int liveMonitors() const {
        int n = 0;
        // Sums over all sources; a source whose watchers were all released contributes zero.
        for (const auto& [source, count] : w.liveMonitors) n += count;
        return n;
    }
    // Activates the current tray icon as a user click would; ASSERT_TRUE ends the test when there
    // is none.
    void click() {
        ASSERT_TRUE(controller->statusItem());
        controller->statusItem()->onActivated();
    }
};

TEST(DisplayModeApply, WindowAndTrayModesInstallAndRemoveWhatBelongsToThem) {
    Rig rig;
    rig.controller->applyDisplayMode(AppDisplayMode::window);
    // From a fresh start: regular policy, the open counted, the window made, the app activated,
    // then the window brought front.
    EXPECT_EQ(rig.take(), (Entries{"policy regular", "recordOpen", "window.make", "activate", "window.front"}));

    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    // The window is ordered out before the policy becomes accessory; the icon is then made, given
    // its tip and template image, and shown.
    EXPECT_EQ(rig.take(), (Entries{"window.out", "policy accessory", "tray.make", "tray.tip Tembrel",
                                   "tray.image template", "tray.show"}));
    rig.click();
    // An open popover holds one watcher for each of the four dismiss sources.
    EXPECT_EQ(rig.liveMonitors(), 4);
    rig.take();

    // Back to the window: monitors, popover and tray icon go; the window made
    // once comes back. The icon leaves the tray at once and is released on a
    // later turn (its own click may have led here).
    rig.controller->applyDisplayMode(AppDisplayMode::window);
    EXPECT_EQ(rig.take(),
              (Entries{"popover1.close", "tray.hide", "policy regular", "recordOpen", "activate", "window.front"}));
    EXPECT_EQ(rig.liveMonitors(), 0);
    EXPECT_EQ(rig.controller->popover(), nullptr);
    EXPECT_EQ(rig.controller->statusItem(), nullptr);
    rig.w.vt.runUntilIdle();
    // The icon hidden during the switch is destroyed only once the loop runs.
    EXPECT_EQ(rig.take(), Entries{"tray.remove"});

    // A tray icon that exists is kept; a visible key window is not counted or
    // activated again.
    rig.controller->applyDisplayMode(AppDisplayMode::window);
    EXPECT_EQ(rig.take(), (Entries{"policy regular", "window.front"}));
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.take();
    rig.controller->installStatusItem();
    // An icon already present makes installStatusItem journal nothing.
    EXPECT_EQ(rig.take(), Entries{});
}

TEST(DisplayModeApply, WithoutATrayHostTheWindowStandsIn) {
    Rig rig;
    rig.w.trayAvailable = false;
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    // The accessory policy is set and at once undone: with no tray the window stands in, made and
    // counted as in window mode.
    EXPECT_EQ(rig.take(),
              (Entries{"policy accessory", "policy regular", "recordOpen", "window.make", "activate", "window.front"}));
    EXPECT_EQ(rig.controller->statusItem(), nullptr);
    EXPECT_TRUE(rig.controller->hasVisibleWindows());
}

TEST(DisplayModeApply, ATrayThatAppearsLaterTakesTheStandInWindowsPlace) {
    Rig rig;
    rig.w.trayAvailable = false;
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.take();
    ASSERT_TRUE(rig.controller->isWaitingForTray());
    // A tray watch is on while the controller waits for one.
    ASSERT_TRUE(rig.w.trayChanged);

    // News without a tray changes nothing.
    rig.w.trayChanged();
    rig.w.vt.runUntilIdle();
    EXPECT_EQ(rig.take(), Entries{});

    // Taken up on a later turn, not inside the watcher's signal.
    rig.w.trayAvailable = true;
    rig.w.trayChanged();
    EXPECT_EQ(rig.take(), Entries{});
    rig.w.vt.runUntilIdle();
    // Same entries as a direct switch into menu-bar mode from window mode.
    EXPECT_EQ(rig.take(), (Entries{"window.out", "policy accessory", "tray.make", "tray.tip Tembrel",
                                   "tray.image template", "tray.show"}));
    EXPECT_FALSE(rig.controller->isWaitingForTray());
    EXPECT_TRUE(rig.w.trayChanged) << "the watch stays on for a tray that goes";

    // Switched to the window while it stands in: the tray is no longer awaited.
    Rig other;
    other.w.trayAvailable = false;
    other.controller->applyDisplayMode(AppDisplayMode::menuBar);
    other.controller->applyDisplayMode(AppDisplayMode::window);
    EXPECT_FALSE(other.controller->isWaitingForTray());
    // Leaving menu-bar mode cancels the tray watch, which empties trayChanged.
    EXPECT_FALSE(other.w.trayChanged);
}

// A panel that crashes or restarts takes the icon with it: the window stands
// in until a tray is back, whatever the kind of either.
TEST(DisplayModeApply, ATrayThatGoesLeavesTheWindowInTheIconsPlaceUntilOneIsBack) {
    const Entries iconBack = {"window.out", "policy accessory", "tray.make", "tray.tip Tembrel",
                              "tray.image template", "tray.show"};
    struct Case {
        const char* name;
        bool iconHosted;     // the icon's own tray still there
        bool trayAvailable;  // some tray to make an icon in
        Entries now;
        Entries released;    // on a later turn
    };
    // Only the case without any tray goes on to the return, second loss and closed-window checks
    // below.
    const std::vector<Case> cases = {
        {"the only tray goes", false, false,
         {"tray.hide", "policy regular", "recordOpen", "window.make", "activate", "window.front"}, {"tray.remove"}},
        {"the icon's tray goes, one of another kind stays", false, true,
         {"tray.hide", "policy accessory", "tray.make", "tray.tip Tembrel", "tray.image template", "tray.show"},
         {"tray.remove"}},
        {"news while the icon's tray stays", true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
        rig.click();  // an open popover goes with the icon
        rig.take();
        ASSERT_TRUE(rig.w.trayChanged) << "the tray is watched while the icon is in";
        rig.w.iconHosted = c.iconHosted;
        rig.w.trayAvailable = c.trayAvailable;
        rig.w.trayChanged();
        EXPECT_EQ(rig.take(), Entries{}) << "not inside the watcher's signal";
        rig.w.vt.runUntilIdle();
        // The popover opened by the click closes first only when the icon's own tray went.
        Entries expected = c.iconHosted ? Entries{} : Entries{"popover1.close"};
        expected.insert(expected.end(), c.now.begin(), c.now.end());
        expected.insert(expected.end(), c.released.begin(), c.released.end());
        EXPECT_EQ(rig.take(), expected);
        // Waiting for a tray exactly when no tray can hold a new icon.
        EXPECT_EQ(rig.controller->isWaitingForTray(), !c.trayAvailable);
        EXPECT_EQ(rig.controller->statusItem() != nullptr, c.trayAvailable);
        if (c.trayAvailable) continue;

        // The tray comes back: the icon returns and the window steps aside,
        // and the next going is noticed too.
        rig.w.iconHosted = rig.w.trayAvailable = true;
        rig.w.trayChanged();
        rig.w.vt.runUntilIdle();
        EXPECT_EQ(rig.take(), iconBack);
        EXPECT_FALSE(rig.controller->hasVisibleWindows());
        rig.w.iconHosted = rig.w.trayAvailable = false;
        rig.w.trayChanged();
        rig.w.vt.runUntilIdle();
        // The existing window is reused (no window.make), and the dropped icon is released last.
        EXPECT_EQ(rig.take(), (Entries{"tray.hide", "policy regular", "recordOpen", "activate", "window.front",
                                       "tray.remove"}));

        // A stand-in window the user closed stays closed on news without a tray.
        rig.controller->mainWindow()->orderOut();
        rig.take();
        rig.w.trayChanged();
        rig.w.vt.runUntilIdle();
        EXPECT_EQ(rig.take(), Entries{});

        // In window mode nothing is watched any more.
        rig.controller->applyDisplayMode(AppDisplayMode::window);
        // Leaving the mode cancels the watch, so trayChanged is empty.
        EXPECT_FALSE(rig.w.trayChanged);
        EXPECT_FALSE(rig.controller->isWaitingForTray());
    }
}

TEST(DisplayModeApply, TheTrayImageFollowsTheStyle) {
    Rig rig;
    rig.controller->refreshStatusItemImage();  // no tray icon: nothing
    EXPECT_EQ(rig.take(), Entries{});
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.take();
    rig.w.style = MenuBarIconStyle::generic;
    rig.controller->refreshStatusItemImage();
    rig.w.style = MenuBarIconStyle::branded;
    rig.controller->refreshStatusItemImage();
    // Generic style gives the symbol image and branded style the template one.
    EXPECT_EQ(rig.take(), (Entries{"tray.image symbol", "tray.image template"}));
}

TEST(DisplayModePopover, TogglingOpensCountsAndClosesAndAClosedOneIsReplaced) {
    Rig rig;
    rig.controller->toggleMenuBarPopover();  // no tray icon yet: nothing
    EXPECT_EQ(rig.take(), Entries{});
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.take();

    rig.click();
    // The open is counted, the popover sized 360 wide at the 640 maximum for a 1000-high screen,
    // shown at the icon, then the app activated.
    EXPECT_EQ(rig.take(), (Entries{"recordOpen", "popover1.size 360x640.0", "popover1.show", "activate"}));
    EXPECT_EQ(rig.w.shownAt, rig.w.iconGeometry);
    EXPECT_EQ(rig.liveMonitors(), 4);

    rig.click();
    EXPECT_EQ(rig.take(), (Entries{"popover1.close"}));
    EXPECT_EQ(rig.liveMonitors(), 0);
    EXPECT_EQ(rig.controller->popover(), nullptr);

    // Closed behind our back (the window manager): the next click builds a new
    // one and counts it.
    rig.click();
    // Closed directly, so the controller still holds it although it is no longer shown.
    rig.controller->popover()->close();
    rig.take();
    rig.click();
    EXPECT_EQ(rig.take(),
              (Entries{"recordOpen", "popover3.size 360x640.0", "popover2.close", "popover3.show", "activate"}));
    EXPECT_EQ(rig.w.opensCounted, 3);
    EXPECT_EQ(rig.liveMonitors(), 4) << "the earlier popover's watchers were replaced, not added to";
}

TEST(DisplayModePopover, MaximumHeightFollowsTheScreen) {
    struct Case {
        std::optional<double> screen;
        double expected;
    };
    // Expected values follow screen height minus 40, capped at 640 and floored at 200: 679 gives
    // 639, 680 gives 640, 100 gives 200, and no screen gives 640.
    const std::vector<Case> cases = {
        {600, 560}, {900, 640}, {680, 640}, {679, 639}, {std::nullopt, 640}, {100, 200}, {0, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayModeController::popoverMaximumHeight(c.screen), c.expected)
            << (c.screen ? std::to_string(*c.screen) : "no screen");
    }
    Rig rig;
    rig.w.screenHeight = 600;
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.click();
    EXPECT_EQ(rig.w.maxHeights, std::vector<double>{560});
    // With nothing remembered yet, the first popover starts at its maximum.
    EXPECT_DOUBLE_EQ(rig.controller->popover()->preferredContentHeight(), 560);
}

TEST(DisplayModePopover, ReportedHeightsApplyOnALaterTurnAboveTheThresholdAndAreRemembered) {
    Rig rig;
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.click();
    rig.take();

    rig.w.reportHeight(420);
    EXPECT_EQ(rig.take(), Entries{}) << "not inside the report";
    rig.w.vt.runUntilIdle();
    EXPECT_EQ(rig.take(), Entries{"popover1.size 360x420.0"});
    EXPECT_EQ(rig.controller->lastPopoverHeight(), 420);

    // Within half a point: remembered, not applied.
    rig.w.reportHeight(420.4);
    rig.w.vt.runUntilIdle();
    EXPECT_EQ(rig.take(), Entries{});
    EXPECT_EQ(rig.controller->lastPopoverHeight(), 420.4);
    // 419.4 is 0.6 from the applied 420, beyond half a point, so it is applied.
    rig.w.reportHeight(420.0 - 0.6);
    rig.w.vt.runUntilIdle();
    EXPECT_EQ(rig.take(), Entries{"popover1.size 360x419.4"});

    // The next opening starts at the remembered height, or the maximum when that
    // is smaller.
    rig.click();
    // The first click closes, the second opens a new popover at the remembered 419.4, which is
    // below the 640 maximum.
    rig.click();
    EXPECT_DOUBLE_EQ(rig.controller->popover()->preferredContentHeight(), 419.4);
    rig.click();
    rig.w.reportHeight(900);  // from the popover just closed, larger than any maximum: remembered whole
    rig.w.vt.runUntilIdle();
    EXPECT_EQ(rig.controller->lastPopoverHeight(), 900);
    rig.w.screenHeight = 600;
    rig.click();
    ASSERT_NE(rig.controller->popover(), nullptr);
    // The remembered 900 exceeds the 560 maximum for a 600-high screen, so the new popover starts
    // at 560.
    EXPECT_DOUBLE_EQ(rig.controller->popover()->preferredContentHeight(), 560);

    // A report from a popover that has gone is still remembered, and resizes
    // nothing.
    auto report = rig.w.reportHeight;
    rig.click();
    rig.take();
    report(300);
    rig.w.vt.runUntilIdle();
    EXPECT_EQ(rig.take(), Entries{});
    EXPECT_EQ(rig.controller->lastPopoverHeight(), 300);
}

TEST(DisplayModePopover, EachDismissSourceClosesOnALaterTurnButOurOwnActivationDoesNot) {
    struct Case {
        const char* name;
        std::function<void(World&)> fire;
        bool closes;
    };
    // (1210, 10) lies inside the icon's rectangle at (1200, 0) sized 24 by 24, and 4242 is
    // World::ownPid; those two cases keep the popover open.
    const std::vector<Case> cases = {
        {"click elsewhere", [](World& w) { w.click(QPoint(10, 500)); }, true},
        {"click on the tray icon", [](World& w) { w.click(QPoint(1210, 10)); }, false},
        {"application inactive", [](World& w) { w.inactive(); }, true},
        {"desktop changed", [](World& w) { w.desktopChanged(); }, true},
        {"another program activated", [](World& w) { w.activated(std::int64_t{777}); }, true},
        {"a window without a pid", [](World& w) { w.activated(std::nullopt); }, true},
        {"our own window activated", [](World& w) { w.activated(std::int64_t{4242}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
        rig.click();
        rig.take();
        c.fire(rig.w);
        EXPECT_EQ(rig.take(), Entries{}) << "never inside the handler";
        EXPECT_NE(rig.controller->popover(), nullptr);
        rig.w.vt.runUntilIdle();
        if (c.closes) {
            EXPECT_EQ(rig.take(), Entries{"popover1.close"});
            EXPECT_EQ(rig.controller->popover(), nullptr);
            // A close from any dismiss source also releases all four watchers.
            EXPECT_EQ(rig.liveMonitors(), 0);
        } else {
            EXPECT_EQ(rig.take(), Entries{});
            EXPECT_EQ(rig.liveMonitors(), 4);
        }
    }
}

// The host of a StatusNotifierItem hit-tests the icon itself: the press on
// it reaches us as a click outside, and its Activate follows.
TEST(DisplayModePopover, AClickOutsideAndTheIconsClickSoonAfterAreOneWhereTheIconsPlaceIsUnknown) {
    struct Case {
        const char* name;
        bool placeKnown;
        bool closeRunsFirst;  // the scheduled close runs before the icon's click arrives
        double gap;           // seconds between the click outside and the icon's click
        bool reopens;
    };
    // Gaps of 0.5 s still merge while 0.6 s does not, so the interval includes its end; with a
    // known place no merging happens.
    const std::vector<Case> cases = {
        {"the icon's click right after", false, true, 0.1, false},
        {"the icon's click before the close has run", false, false, 0.0, false},
        {"the icon's click at the end of the interval", false, true, 0.5, false},
        {"a click on the icon later", false, true, 0.6, true},
        {"an icon whose place is known", true, true, 0.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // With no place for the icon, a click outside cannot be told apart from a press on the
        // icon.
        if (!c.placeKnown) rig.w.iconGeometry = std::nullopt;
        rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
        rig.click();
        rig.w.click(QPoint(10, 500));
        // Decides whether the scheduled close has already run when the icon's click arrives.
        if (c.closeRunsFirst) rig.w.vt.runUntilIdle();
        rig.w.vt.advance(c.gap);
        rig.click();
        rig.w.vt.runUntilIdle();
        EXPECT_EQ(rig.controller->popover() != nullptr, c.reopens);
        // Reopening makes a second popover; otherwise the first is the only one made.
        EXPECT_EQ(rig.w.popoversMade, c.reopens ? 2 : 1);
        // Whatever happened, the next click on the icon opens it or closes it.
        rig.click();
        EXPECT_EQ(rig.controller->popover() == nullptr, c.reopens);
    }
}

TEST(DisplayModePopover, OpeningForASecondStartShowsThePopoverOrTheStandInWindow) {
    Rig rig;
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.take();
    // With nothing open, this opens as a click on the icon does.
    rig.controller->openMenuBarPopover();
    EXPECT_EQ(rig.take(), (Entries{"recordOpen", "popover1.size 360x640.0", "popover1.show", "activate"}));
    // Open already: brought forward, not closed or made again.
    rig.controller->openMenuBarPopover();
    // An open, shown popover only gets the app activated again.
    EXPECT_EQ(rig.take(), Entries{"activate"});
    EXPECT_TRUE(rig.controller->popover()->isShown());

    Rig noTray;
    noTray.w.trayAvailable = false;
    noTray.controller->applyDisplayMode(AppDisplayMode::menuBar);
    noTray.controller->mainWindow()->orderOut();
    noTray.take();
    noTray.controller->openMenuBarPopover();
    EXPECT_EQ(noTray.take(), (Entries{"recordOpen", "activate", "window.front"}));
}

TEST(DisplayModePopover, AScheduledCloseWithNothingOpenDoesNothing) {
    Rig rig;
    rig.controller->applyDisplayMode(AppDisplayMode::menuBar);
    rig.click();
    World& w = rig.w;
    // Copied so the handler can still be fired after the icon's click closes the popover and
    // releases its watcher.
    auto inactive = w.inactive;
    inactive();
    rig.click();  // closed by the icon first
    rig.take();
    w.vt.runUntilIdle();
    EXPECT_EQ(rig.take(), Entries{});
}

}  // namespace
}  // namespace tembrel
