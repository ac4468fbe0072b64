/*
 * Checks how HelperNameResolver names helper processes in a SimulatedWorkspace.
 * resolveHelperDisplayName maps a helper name to an application through a fixed table or by
 * stripping a known suffix, and takes the running application's icon when one matches. displayInfo
 * uses the application that the responsibility function reports as owning the helper when that
 * application has an id. Otherwise it uses the name rules or a parent application id formed by
 * dropping the last part of the helper's own id.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/taps/HelperNameResolver.h"
#include "platform/workspace/SimulatedWorkspace.h"

namespace tembrel {
namespace {

// Builds a running application, and an icon, when given, becomes an AppIcon with that name.
RunningApplication app(std::int32_t pid, std::optional<std::string> name, std::optional<std::string> bundle,
                       std::optional<std::string> icon = std::nullopt) {
    std::optional<AppIcon> i;
    if (icon) i = AppIcon{*icon};
    return RunningApplication{pid, std::move(name), std::move(bundle), i};
}

TEST(ResolveHelperDisplayName, TableAndSuffixes) {
    SimulatedWorkspace ws;
    ws.addRunningApplication(app(10, "Safari", "com.example.safari", "safari-icon"));
    // Chromium has no icon, so a helper matched to it keeps the icon it came with.
    ws.addRunningApplication(app(11, "Chromium", "org.example.chromium"));  // no icon of its own

    struct Case {
        std::string name;
        std::string expectedName;
        std::optional<std::string> expectedIcon;
    };
    // Each row gives a helper name and the expected name and icon, with the helper's own icon
    // passed in as "own". Mail comes from the table even though nothing called Mail is running.
    // The suffix match ignores case, but the running app's spelling is shown, and the longer
    // suffix " Web Content (Sandbox)" is removed whole. A name that is only a suffix, such as "
    // Helper", stays unchanged because nothing would remain.
    const Case cases[] = {
        {"Safari Web Content", "Safari", "safari-icon"},           // table, running app gives its icon
        {"Mail Web Content", "Mail", "own"},                       // table, nothing running: own icon
        {"chromium Helper (Renderer)", "Chromium", "own"},         // case-insensitive match, app's own case shown
        {"Player Web Content (Sandbox)", "Player", "own"},         // the whole longer suffix goes
        {"Player GPU Process", "Player", "own"},
        {"Player Helper", "Player", "own"},
        {"Plain Player", "Plain Player", "own"},                   // no suffix: unchanged
        {" Helper", " Helper", "own"},                             // nothing would remain: kept
        {"Unknown", "Unknown", "own"},
    };
    for (const Case& c : cases) {
        DisplayInfo info = HelperNameResolver::resolveHelperDisplayName(c.name, AppIcon{"own"}, ws);
        EXPECT_EQ(info.name, c.expectedName) << c.name;
        EXPECT_EQ(info.icon ? std::optional<std::string>(info.icon->name) : std::nullopt, c.expectedIcon) << c.name;
    }
}

struct DisplayInfoTest : ::testing::Test {
    SimulatedWorkspace ws;
    std::map<std::int32_t, std::int32_t> responsible;
    // Looks up the responsible pid in the map, and a pid without an entry is responsible for
    // itself.
    ResponsibilityFunction lookup = [this](std::int32_t pid) {
        auto it = responsible.find(pid);
        return it == responsible.end() ? pid : it->second;
    };
};

TEST_F(DisplayInfoTest, ResponsibleApplicationGivesNameAndIcon) {
    ws.addRunningApplication(app(100, "Browser", "org.example.Browser", "browser"));
    ws.addRunningApplication(app(101, "Browser Web Content", std::nullopt));
    ws.addRunningApplication(app(102, "Tool", std::nullopt));
    ws.addRunningApplication(app(103, "Helper of tool", std::nullopt, "helper"));
    // 101 is owned by 100, which has an application id, and 103 by 102, which has none.
    responsible = {{101, 100}, {103, 102}};
    HelperNameResolver resolver(ws, lookup);

    EXPECT_EQ(resolver.displayInfo(*ws.runningApplication(101)), (DisplayInfo{"Browser", AppIcon{"browser"}}));
    // A responsible application without an application id does not count.
    EXPECT_FALSE(resolver.responsibleApplication(103));
    // Without a usable responsible application, 103 keeps its own name because no rule changes it.
    EXPECT_EQ(resolver.displayInfo(*ws.runningApplication(103)).name, "Helper of tool");
    // A process responsible for itself has no responsible application.
    EXPECT_FALSE(resolver.responsibleApplication(100));
}

TEST_F(DisplayInfoTest, WithoutResponsibilityFunctionHelpersAreNamedByRules) {
    ws.addRunningApplication(app(100, "Browser", "org.example.Browser", "browser"));
    ws.addRunningApplication(app(101, "Browser Web Content", std::nullopt, "generic"));
    // An empty function leaves only the name rules: the stripped name Browser matches pid 100,
    // whose icon replaces the generic one.
    HelperNameResolver resolver(ws, ResponsibilityFunction{});
    EXPECT_EQ(resolver.displayInfo(*ws.runningApplication(101)), (DisplayInfo{"Browser", AppIcon{"browser"}}));
}

TEST_F(DisplayInfoTest, ParentApplicationIdRule) {
    ws.addRunningApplication(app(1, "Editor", "org.example.Editor", "editor"));
    // org.example.Editor.Renderer has four parts, and dropping the last gives org.example.Editor,
    // the id of pid 1, whose name and icon are used.
    ws.addRunningApplication(app(2, "renderer", "org.example.Editor.Renderer", "own"));
    ws.addRunningApplication(app(3, "thing", "org.example.Thing"));
    ws.addRunningApplication(app(4, std::nullopt, std::nullopt));
    ws.addRunningApplication(app(5, "Nameless parent child", "org.example.Silent.Child", "own"));
    // Pid 6 holds the parent id of pid 5 but has neither a name nor an icon.
    ws.addRunningApplication(app(6, std::nullopt, "org.example.Silent", std::nullopt));
    HelperNameResolver resolver(ws, ResponsibilityFunction{});

    EXPECT_EQ(resolver.displayInfo(*ws.runningApplication(2)), (DisplayInfo{"Editor", AppIcon{"editor"}}));
    // Exactly three parts: no lookup.
    EXPECT_EQ(resolver.displayInfo(*ws.runningApplication(3)).name, "thing");
    // A process with neither a name nor an id is shown as Unknown.
    EXPECT_EQ(resolver.displayInfo(*ws.runningApplication(4)).name, "Unknown");
    // A parent without a name or icon changes nothing.
    EXPECT_EQ(resolver.displayInfo(*ws.runningApplication(5)),
              (DisplayInfo{"Nameless parent child", AppIcon{"own"}}));
}

}  // namespace
}  // namespace tembrel
