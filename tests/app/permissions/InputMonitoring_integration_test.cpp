#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/permissions/InputMonitoringPermission.h"
#include "platform/input/x11/X11HotKeyService.h"
#include "platform/input/x11/X11ListenEventAccess.h"
#include "support/ForkedChild.h"
#include "support/VirtualTime.h"
#include "support/XvfbServer.h"

// After our headers: Qt's emit macro must not meet the reactive layer's emit.
#include <QGuiApplication>

namespace tembrel {
namespace {

using Status = InputMonitoringPermission::Status;

TEST(InputMonitoringOnX11, GrantedWhileTheDisplayIsReachableAndDeniedOnceItIsGone) {
    test::VirtualTime time;
    std::optional<test::XvfbServer> server(std::in_place);
    xcb_connection_t* connection = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    InputMonitoringPermission permission(std::make_shared<X11ListenEventAccess>(connection));
    EXPECT_EQ(permission.status().value(), Status::granted);
    server.reset();
    // A new server, as another program's or another test's, may take the
    // freed display number at once: it is not the display we were on.
    test::XvfbServer successor;
    permission.request();
    time.advance(0.5);
    EXPECT_EQ(permission.status().value(), Status::denied) << "successor on " << successor.display();
    xcb_disconnect(connection);
}

// Each case in a process of its own, with a reachable X display in DISPLAY:
// key events count as observable exactly where the hot keys can grab keys.
TEST(InputMonitoringOnX11, GrantedExactlyWhereTheHotKeysWork) {
    test::XvfbServer server;
    struct Case {
        const char* name;
        const char* platform;  // nullptr: no application at all
        bool expected;
        Status status;
    };
    const Case cases[] = {
        {"Qt on X11", "xcb", true, Status::granted},
        // Nothing can grant it there: the views say what it takes instead of offering a request.
        {"Qt without X11 (as on Wayland)", "offscreen", false, Status::unavailable},
        {"no application", nullptr, false, Status::unavailable},
    };
    for (const Case& c : cases) {
        test::ForkedChild child([&]() -> std::string {
            server.exportDisplay();
            int argc = 3;
            std::string name = "input-monitoring-test", flag = "-platform", platform = c.platform ? c.platform : "";
            char* argv[] = {name.data(), flag.data(), platform.data(), nullptr};
            std::unique_ptr<QGuiApplication> app;
            if (c.platform) app = std::make_unique<QGuiApplication>(argc, argv);
            const bool granted = X11ListenEventAccess().preflight();
            EventHotKeyRef ref;
            const bool grabbed =
                X11HotKeyService::createForApplication()->registerEventHotKey(35, 0x1800, {1, 7}, 0, ref) == noErr;
            std::string problems;
            if (InputMonitoringPermission(std::make_shared<X11ListenEventAccess>()).status().value() != c.status)
                problems += " wrong status";
            if (granted != c.expected) problems += std::string(" preflight says ") + (granted ? "granted" : "denied");
            if (grabbed != granted) problems += std::string(" hot keys ") + (grabbed ? "work" : "do not work");
            return problems;
        });
        EXPECT_EQ(child.wait(), "") << c.name;
    }
}

}  // namespace
}  // namespace tembrel
