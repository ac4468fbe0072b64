/*
 * Exercises SimulatedWorkspace's running-application list, its lookups and frontmost state,
 * activation, and installed applications with their names, icons and opened locations. It also
 * checks that responsibility lookup is absent.
 */
#include <gtest/gtest.h>

#include "platform/workspace/Responsibility.h"
#include "platform/workspace/SimulatedWorkspace.h"

namespace tembrel {
namespace {

RunningApplication app(std::int32_t pid, std::string name, std::optional<std::string> bundle) {
    return RunningApplication{pid, std::move(name), std::move(bundle), std::nullopt};
}

// Bundle lookup returns the earliest added match, and removing the frontmost application clears
// frontmost.
TEST(SimulatedWorkspace, LooksUpByPidAndFirstByBundleInListOrder) {
    SimulatedWorkspace ws;
    ws.addRunningApplication(app(500, "Browser", "org.example.Browser"));
    ws.addRunningApplication(app(420, "Browser 2", "org.example.Browser"));
    ws.addRunningApplication(app(77, "tool", std::nullopt));

    EXPECT_EQ(ws.runningApplication(420)->localizedName, "Browser 2");
    EXPECT_EQ(ws.runningApplication("org.example.Browser")->processIdentifier, 500);
    EXPECT_FALSE(ws.runningApplication(1234));

    ws.setFrontmost(500);
    ws.removeRunningApplication(500);
    // With 500 removed, the other application sharing that bundle id is found.
    EXPECT_EQ(ws.runningApplication("org.example.Browser")->processIdentifier, 420);
    EXPECT_FALSE(ws.frontmostApplication()) << "an exited application is no longer in front";
    EXPECT_EQ(ws.runningApplications().size(), 2u);
}

TEST(SimulatedWorkspace, ActivatesRunningAndOpensInstalledApplications) {
    SimulatedWorkspace ws;
    ws.addRunningApplication(app(10, "Player", "org.example.Player"));
    ws.install("org.example.Editor", {"/usr/share/applications/org.example.Editor.desktop", "Editor", AppIcon{"editor"}});

    EXPECT_TRUE(ws.activate(*ws.runningApplication(10)));
    EXPECT_EQ(ws.frontmostApplication()->processIdentifier, 10);
    // Activating an application not in the running list fails.
    EXPECT_FALSE(ws.activate(app(99, "gone", std::nullopt)));

    auto location = ws.applicationLocation("org.example.Editor");
    ASSERT_TRUE(location);
    EXPECT_EQ(ws.displayName(*location), "Editor");
    EXPECT_EQ(ws.icon(*location), AppIcon{"editor"});
    EXPECT_FALSE(ws.applicationLocation("org.example.Missing"));
    ws.openApplication(*location);
    // openApplication records each location in order, and opened() returns them.
    EXPECT_EQ(ws.opened(), std::vector<std::string>{*location});
}

TEST(Responsibility, IsAbsentOnThisDesktop) {
    EXPECT_FALSE(lookUpResponsibilityFunction());
}

}  // namespace
}  // namespace tembrel
