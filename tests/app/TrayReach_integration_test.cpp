// The real program in tray mode on a private X server and session bus, with
// a tray host that the test plays: a tray that comes after the program, the
// host's clicks on the icon, a second start. However the tray behaves, the
// mixer stays within reach.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/TrayHost.h"
#include "platform/desktop/StatusNotifierTypes.h"
#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"

// Last: it brings Xlib, whose macros (None, Status, Bool) would break the headers above.
#include "app/TrayDesktop.h"

namespace tembrel {
namespace {

using test::Box;
using test::Child;
using test::Desktop;

constexpr const char* trayMode = R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar"})";
// The display-mode toggle inside the main window.
constexpr int toggleX = 414;
constexpr int toggleY = 89;

// One display, one session bus with the test's tray host, one home in tray mode.
struct TrayReach : ::testing::Test {
    test::TrayHostBus host;
    test::XvfbServer xvfb{1280, 800};
    test::TemporaryDirectory tmp;
    std::vector<std::string> environment = test::programEnvironment(tmp, xvfb.display(), trayMode);
    Desktop desktop{xvfb.display()};

    TrayReach() {
        registerStatusNotifierTypes();
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + host.bus.address());
    }
    std::vector<std::string> program() const { return {test::programPath().string(), "--demo"}; }
    bool popoverGone() {
        return test::waitUntilGone(desktop, [&] { return test::popoverWindow(desktop); });
    }
    // The window standing in for a tray that went: shown within the limit.
    bool windowStandsIn(int limitMs) {
        return desktop.waitFor([&] { return test::mainWindow(desktop); }, limitMs).has_value();
    }
    bool windowStepsAside() {
        return test::waitUntilGone(desktop, [&] { return test::mainWindow(desktop); });
    }
    // Runs the test's side of the bus for a while: the program hears what the
    // watcher did meanwhile.
    void letTheBusTalk(int ms) {
        test::spinUntil([] { return false; }, ms);
    }
    std::string storedPreferences() const {
        std::ifstream file(tmp.path() / "config" / "tembrel" / "preferences.json");
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void saveScreenshot(const Box& box, const std::string& name) {
        if (const char* folder = std::getenv("TEMBREL_SCREENSHOTS"))
            desktop.capture(box).save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }
};

// A panel that restarts stops its watcher and starts it again; the window
// stands in while it is gone and steps aside for the icon when it is back.
TEST_F(TrayReach, AWatcherThatComesLateAndRestartsTwiceIsSurvivedWithTheWindowStandingInWhileItIsGone) {
    ASSERT_TRUE(host.connected() && desktop.connected());
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    ASSERT_TRUE(windowStandsIn(15000)) << "no window stood in for the missing tray";

    QString item;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("watcher start " + std::to_string(round));
        host.watcher.registeredItems.clear();
        ASSERT_TRUE(host.watcher.start());
        item = host.waitForItem();
        ASSERT_FALSE(item.isEmpty()) << "the icon never registered with the watcher";
        EXPECT_TRUE(windowStepsAside()) << "the stand-in window stayed";
        if (round == 3) break;
        host.watcher.stop();
        EXPECT_TRUE(windowStandsIn(3000)) << "nothing was left on screen when the watcher went";
    }
    // The icon of the last return answers the panel's click.
    ASSERT_EQ(host.activate(item).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(desktop.waitFor([&] { return test::popoverWindow(desktop); }));
    EXPECT_TRUE(tembrel.running());
}

// Switched to window mode from the window that stood in for the tray: a
// watcher that comes afterwards (and goes, and comes again) changes nothing.
TEST_F(TrayReach, AWatcherThatComesAfterASwitchToWindowModeIsSurvivedAndLeavesTheWindow) {
    ASSERT_TRUE(host.connected() && desktop.connected());
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    const std::optional<Box> window = desktop.waitFor([&] { return test::mainWindow(desktop); });
    ASSERT_TRUE(window) << "no window stood in for the missing tray";

    // The display-mode toggle in the window's header, left of the gear, once drawn.
    const Box toggle{window->x + toggleX, window->y + toggleY, 1, 1};
    ASSERT_TRUE(desktop.waitFor([&]() -> std::optional<Box> {
        if (desktop.capture(toggle).pixel(0, 0) != 0xff000000u) return toggle;
        return std::nullopt;
    })) << "the window was never drawn";
    desktop.click(toggle.x, toggle.y);
    ASSERT_TRUE(desktop.waitFor([&]() -> std::optional<Box> {
        if (storedPreferences().find(R"("window")") != std::string::npos) return Box{};
        return std::nullopt;
    })) << "the toggle did not switch to window mode";

    // Freed memory may hold together for a while: several rounds.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(host.watcher.start());
        letTheBusTalk(400);
        host.watcher.stop();
        letTheBusTalk(400);
    }
    ASSERT_TRUE(host.watcher.start());
    letTheBusTalk(1500);
    EXPECT_TRUE(tembrel.running()) << "the program ended when the watcher came";
    EXPECT_TRUE(host.watcher.registeredItems.isEmpty()) << "an icon in window mode";
    EXPECT_TRUE(test::mainWindow(desktop));
}

// A panel that crashes takes the XEmbed tray with it: the window shows at
// once, and steps aside for the icon when a tray is back.
TEST_F(TrayReach, WhenTheTrayIsKilledTheWindowShowsAndStepsAsideForTheIconWhenATrayIsBack) {
    ASSERT_TRUE(desktop.connected());
    std::optional<Child> tray;
    tray.emplace(test::trayCommand(), environment);
    ASSERT_TRUE(test::waitForTray(desktop));
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    ASSERT_TRUE(desktop.waitFor([&] { return test::placedTrayIcon(desktop); }, 20000)) << "the icon never came";
    ASSERT_FALSE(test::mainWindow(desktop));

    tray.reset();
    const auto killed = std::chrono::steady_clock::now();
    const std::optional<Box> window = desktop.waitFor([&] { return test::mainWindow(desktop); }, 3000);
    ASSERT_TRUE(window) << "nothing of the program was on screen 3 s after the tray went";
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
    std::printf("the window showed %lld ms after the tray was killed\n", static_cast<long long>(waited.count()));
    desktop.waitFor([] { return std::optional<Box>(); }, 300);
    saveScreenshot(*window, "tray-gone-window");

    tray.emplace(test::trayCommand(), environment);
    EXPECT_TRUE(desktop.waitFor([&] { return test::placedTrayIcon(desktop); }, 20000))
        << "the icon never came back to the tray";
    EXPECT_TRUE(windowStepsAside()) << "the stand-in window stayed";
    EXPECT_TRUE(tembrel.running());
}

// An XEmbed tray first, then a watcher: the icon stays where it is, and moves
// to the watcher when the XEmbed tray goes; no window is needed then.
TEST_F(TrayReach, WhenTheXEmbedTrayGoesWhileAWatcherIsThereTheIconMovesToTheWatcher) {
    ASSERT_TRUE(host.connected() && desktop.connected());
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    ASSERT_TRUE(windowStandsIn(15000)) << "no window stood in for the missing tray";
    std::optional<Child> tray;
    tray.emplace(test::trayCommand(), environment);
    ASSERT_TRUE(desktop.waitFor([&] { return test::placedTrayIcon(desktop); }, 20000)) << "the icon never came";
    ASSERT_TRUE(windowStepsAside());

    ASSERT_TRUE(host.watcher.start());
    letTheBusTalk(1500);
    EXPECT_TRUE(tembrel.running()) << "the program ended when the watcher came";
    EXPECT_TRUE(host.watcher.registeredItems.isEmpty()) << "the icon left a tray that shows it";

    tray.reset();
    EXPECT_FALSE(host.waitForItem().isEmpty()) << "the icon did not move to the watcher";
    EXPECT_FALSE(test::mainWindow(desktop));
    EXPECT_TRUE(tembrel.running());
}

TEST_F(TrayReach, ATrayThatComesAfterTheProgramGetsTheIconAndTheWindowStepsAside) {
    ASSERT_TRUE(host.connected() && desktop.connected());
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    ASSERT_TRUE(desktop.waitFor([&] { return test::mainWindow(desktop); }))
        << "no window stood in for the missing tray";

    // Login order: the panel's watcher starts last.
    ASSERT_TRUE(host.watcher.start());
    EXPECT_FALSE(host.waitForItem().isEmpty()) << "the icon never registered with the watcher";
    EXPECT_TRUE(test::waitUntilGone(desktop, [&] { return test::mainWindow(desktop); }))
        << "the stand-in window stayed";
}

TEST_F(TrayReach, AnXEmbedTrayThatComesAfterTheProgramGetsTheIcon) {
    ASSERT_TRUE(desktop.connected());
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    ASSERT_TRUE(desktop.waitFor([&] { return test::mainWindow(desktop); }))
        << "no window stood in for the missing tray";

    Child tray(test::trayCommand(), environment);
    ASSERT_TRUE(tray.started());
    EXPECT_TRUE(desktop.waitFor([&] { return test::placedTrayIcon(desktop); }, 20000))
        << "the icon never came to the tray";
    EXPECT_TRUE(test::waitUntilGone(desktop, [&] { return test::mainWindow(desktop); }))
        << "the stand-in window stayed";
}

// The host hit-tests its icon and never says where it is: the press on it
// reaches the program as a click outside, which closes the popover, and the
// host's Activate follows on the release.
TEST_F(TrayReach, ThePressOnTheHostsIconClosesThePopoverAndTheActivateAfterItDoesNotReopenIt) {
    ASSERT_TRUE(host.connected() && desktop.connected());
    ASSERT_TRUE(host.watcher.start());
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    const QString item = host.waitForItem();
    ASSERT_FALSE(item.isEmpty()) << "the icon never registered";

    ASSERT_EQ(host.activate(item).type(), QDBusMessage::ReplyMessage);
    const std::optional<Box> open = desktop.waitFor([&] { return test::popoverWindow(desktop); });
    ASSERT_TRUE(open) << "the icon's click opened nothing";

    // The panel at the top right: none of the program's windows.
    ASSERT_FALSE(open->x <= 1270 && 1270 < open->right() && open->y <= 5 && 5 < open->bottom());
    desktop.click(1270, 5);
    ASSERT_TRUE(popoverGone()) << "the press outside did not close the popover";
    ASSERT_EQ(host.activate(item).type(), QDBusMessage::ReplyMessage);
    // A call that does nothing: once answered, the program has shown whatever
    // the Activate made it do.
    ASSERT_EQ(host.callItem(item, QStringLiteral("SecondaryActivate"), {0, 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(popoverGone()) << "the icon's Activate opened the popover again";

    // The next click on the icon is a click of its own.
    ASSERT_EQ(host.activate(item).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(desktop.waitFor([&] { return test::popoverWindow(desktop); }));
}

TEST_F(TrayReach, ASecondStartOpensThePopover) {
    ASSERT_TRUE(host.connected() && desktop.connected());
    ASSERT_TRUE(host.watcher.start());
    Child tembrel(program(), environment);
    ASSERT_TRUE(tembrel.started());
    ASSERT_FALSE(host.waitForItem().isEmpty()) << "the icon never registered";
    ASSERT_FALSE(test::popoverWindow(desktop));

    Child second(program(), environment);
    ASSERT_TRUE(second.started());
    EXPECT_TRUE(desktop.waitFor([&] { return test::popoverWindow(desktop); }))
        << "a second start left the running one out of sight";
}

}  // namespace
}  // namespace tembrel
