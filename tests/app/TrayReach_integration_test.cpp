// The real program in tray mode on a private X server and session bus, with
// a tray host that the test plays: a tray that comes after the program, the
// host's clicks on the icon, a second start. However the tray behaves, the
// mixer stays within reach.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QString>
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
};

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
