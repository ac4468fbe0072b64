/*
 * Integration tests that run the real program in tray mode on its own Xvfb screen, with a tray
 * started first so the icon has somewhere to go. The first test clicks the placed icon and checks
 * the popover's place against the icon and the screen, then checks that it closes on a click
 * elsewhere and opens again. The second test loops over every theme and scheme, starting a fresh
 * server and program for each look: it checks that the main window is centred and the popover
 * settles. When TEMBREL_SCREENSHOTS names a folder, it saves a picture of each.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/TrayDesktop.h"
#include "support/XvfbServer.h"

namespace tembrel {
namespace {

using test::Box;
using test::Child;
using test::Desktop;
using test::placedTrayIcon;
using test::popoverWindow;
using test::programEnvironment;
using test::programPath;
using test::trayCommand;
using test::waitForTray;

TEST(TrayPopover, TheIconAppearsAClickOpensThePopoverBelowItAndAClickElsewhereClosesIt) {
    test::XvfbServer xvfb(1280, 800);
    test::TemporaryDirectory tmp;
    const std::vector<std::string> environment = programEnvironment(
        tmp, xvfb.display(), R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar"})");

    Desktop desktop(xvfb.display());
    ASSERT_TRUE(desktop.connected());
    Child tray(trayCommand(), environment);
    ASSERT_TRUE(tray.started());
    // The tray is in place before the program starts, so the icon can go straight into it.
    ASSERT_TRUE(waitForTray(desktop));
    Child tembrel({programPath().string(), "--demo"}, environment);
    ASSERT_TRUE(tembrel.started());

    const std::optional<Box> icon = desktop.waitFor([&] { return placedTrayIcon(desktop); });
    ASSERT_TRUE(icon) << "the tray icon never appeared";
    // Before any click there must be no popover, or the later checks could pass on a window that
    // was already open.
    EXPECT_FALSE(popoverWindow(desktop));
    // With a 1280-wide screen the icon's left edge must be at x ≥ 1080.
    EXPECT_GE(icon->x, 1280 - 200) << "inside the tray at the top right";

    desktop.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    const std::optional<Box> open = desktop.waitFor([&] { return popoverWindow(desktop); });
    ASSERT_TRUE(open) << "no popover after clicking the icon";
    // Below the icon, overlapping it horizontally, and on the screen.
    EXPECT_GE(open->y, icon->bottom());
    // At most 16 pixels of gap between the icon's bottom and the popover's top.
    EXPECT_LE(open->y, icon->bottom() + 16);
    // Together with the next check: the popover and the icon share some columns, since each starts
    // before the other ends.
    EXPECT_LT(open->x, icon->right());
    EXPECT_GT(open->right(), icon->x);
    EXPECT_GE(open->x, 0);
    EXPECT_LE(open->right(), 1280);
    EXPECT_LE(open->bottom(), 800);

    // A click on the empty desktop closes it.
    desktop.click(200, 600);
    // Waits for the popover to vanish, not just for a moment without it.
    EXPECT_TRUE(test::waitUntilGone(desktop, [&] { return popoverWindow(desktop); }))
        << "the popover stayed open after a click elsewhere";

    // The icon opens it again.
    desktop.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    EXPECT_TRUE(desktop.waitFor([&] { return popoverWindow(desktop); }));
}

// Pictures of the running program with the demo's applications playing: the
// main window and the tray popover, each theme in light and dark, saved when
// TEMBREL_SCREENSHOTS names a folder. Each checks that the window came up at its size.
TEST(TrayPopover, TheWindowAndThePopoverInEveryLook) {
    // Null when unset, and then no picture is saved; the geometry checks run either way.
    const char* folder = std::getenv("TEMBREL_SCREENSHOTS");
    const std::vector<std::string> themes = {"blue", "green", "red"};
    const std::vector<std::string> schemes = {"light", "dark"};
    for (const std::string& theme : themes) {
        for (const std::string& scheme : schemes) {
            SCOPED_TRACE(theme + "-" + scheme);
            // A JSON fragment without braces, shared by both blocks. Each block wraps it in braces
            // and adds its own display mode.
            const std::string look = R"("Tembrel.appIconTheme": ")" + theme + R"(", "Tembrel.appearanceMode": ")" +
                                     scheme + R"(", "Tembrel.setupComplete": true)";
            {
                // Each block has its own server, home and program. Leaving the block destroys them
                // in reverse order, so the next block starts on a fresh screen.
                test::XvfbServer xvfb(1280, 800);
                test::TemporaryDirectory tmp;
                const auto environment =
                    programEnvironment(tmp, xvfb.display(), "{" + look + R"(, "Tembrel.displayMode": "window"})");
                Desktop desktop(xvfb.display());
                Child tembrel({programPath().string(), "--demo"}, environment);
                const auto window = desktop.waitFor([&] { return test::mainWindow(desktop); });
                ASSERT_TRUE(window) << "no 500 x 720 main window";
                // Centred on the screen.
                EXPECT_EQ(window->x, (1280 - 500) / 2);
                EXPECT_EQ(window->y, (800 - 720) / 2);
                if (folder) {
                    // Lets the meters rise for the picture; nothing waits on this otherwise.
                    desktop.waitFor([] { return std::optional<Box>(); }, 600);
                    desktop.capture(*window).save(
                        QString::fromStdString(std::string(folder) + "/shell-window-" + theme + "-" + scheme + ".png"));
                }
            }
            {
                test::XvfbServer xvfb(1280, 800);
                test::TemporaryDirectory tmp;
                const auto environment =
                    programEnvironment(tmp, xvfb.display(), "{" + look + R"(, "Tembrel.displayMode": "menuBar"})");
                Desktop desktop(xvfb.display());
                Child tray(trayCommand(), environment);
                ASSERT_TRUE(waitForTray(desktop));
                Child tembrel({programPath().string(), "--demo"}, environment);
                const auto icon = desktop.waitFor([&] { return placedTrayIcon(desktop); });
                ASSERT_TRUE(icon);
                desktop.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
                // Settled once it has taken the height its content asks for (less than the maximum here).
                const auto open = desktop.waitFor([&]() -> std::optional<Box> {
                    auto p = popoverWindow(desktop);
                    // Rejects a popover still at 640 or more in height, so the wait goes on until
                    // it has shrunk to its content.
                    return p && p->height < 640 ? p : std::nullopt;
                });
                ASSERT_TRUE(open) << "the popover never took its content's height";
                if (folder) {
                    desktop.waitFor([] { return std::optional<Box>(); }, 300);
                    // The picture takes in 200 pixels to the popover's left and reaches from the
                    // top of the screen, where the tray sits, to 8 pixels below the popover. With
                    // x = 900 and width 300, the area is x = 700, width 500.
                    const Box area{open->x - 200, 0, open->right() - (open->x - 200), open->bottom() + 8};
                    desktop.capture(area).save(QString::fromStdString(std::string(folder) + "/shell-popover-" + theme +
                                                                      "-" + scheme + ".png"));
                }
            }
        }
    }
}

}  // namespace
}  // namespace tembrel
