#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/permissions/InputMonitoringPermission.h"
#include "platform/input/x11/X11ListenEventAccess.h"
#include "support/VirtualTime.h"
#include "support/XvfbServer.h"

namespace tembrel {
namespace {

using Status = InputMonitoringPermission::Status;

// Restores DISPLAY when the test ends.
class DisplayVariable {
public:
    DisplayVariable() {
        if (const char* d = std::getenv("DISPLAY")) saved_ = d;
    }
    ~DisplayVariable() {
        if (saved_) ::setenv("DISPLAY", saved_->c_str(), 1);
        else ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> saved_;
};

TEST(InputMonitoringOnX11, GrantedWhileTheDisplayIsReachableAndDeniedOnceItIsGone) {
    test::VirtualTime time;
    std::optional<test::XvfbServer> server(std::in_place);
    InputMonitoringPermission permission(std::make_shared<X11ListenEventAccess>(server->display()));
    EXPECT_EQ(permission.status().value(), Status::granted);
    server.reset();
    permission.request();
    time.advance(0.5);
    EXPECT_EQ(permission.status().value(), Status::denied);
}

TEST(InputMonitoringOnX11, FollowsTheDisplayVariable) {
    test::VirtualTime time;
    DisplayVariable restore;
    test::XvfbServer server;
    struct Case {
        std::optional<std::string> display;
        Status expected;
    };
    const Case cases[] = {{server.display(), Status::granted},
                          {std::nullopt, Status::denied},
                          {std::string("not-a-display"), Status::denied}};
    for (const Case& c : cases) {
        if (c.display) ::setenv("DISPLAY", c.display->c_str(), 1);
        else ::unsetenv("DISPLAY");
        InputMonitoringPermission permission(std::make_shared<X11ListenEventAccess>());
        EXPECT_EQ(permission.status().value(), c.expected) << c.display.value_or("(unset)");
    }
}

}  // namespace
}  // namespace tembrel
