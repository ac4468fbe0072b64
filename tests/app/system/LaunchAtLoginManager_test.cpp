/*
 * Drives LaunchAtLoginManager against a scripted login-item service and against the real
 * autostart-folder service. The manager reads the service status at construction to seed its
 * published switch. setIsEnabled calls the service only when the value differs from the switch and
 * the service's current status does not already match. Every assignment is published; on a refusal
 * the manager logs one line and republishes the real state without a second service call. The
 * autostart cases check that a foreign desktop entry survives and that a path the service rejects
 * leaves nothing written.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/system/LaunchAtLoginManager.h"
#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/system/AutostartLoginItemService.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

// A login-item service whose status and refusals the test sets; it records the calls made.
class ScriptedLoginItems final : public LoginItemService {
public:
    // Reported to the manager as the login item's status; register and unregister change it only
    // when no refusal is set.
    LoginItemStatus current = LoginItemStatus::notRegistered;
    std::optional<std::string> refusal;  // when set, register and unregister fail with it
    // Every register or unregister call is appended, refused ones included, so tests can see both
    // the attempt and that no retry followed.
    std::vector<std::string> calls;

    LoginItemStatus status() const override { return current; }
    std::optional<std::string> registerApp() override {
        calls.push_back("register");
        if (refusal) return refusal;
        current = LoginItemStatus::enabled;
        return std::nullopt;
    }
    std::optional<std::string> unregisterApp() override {
        calls.push_back("unregister");
        if (refusal) return refusal;
        current = LoginItemStatus::notRegistered;
        return std::nullopt;
    }
};

TEST(LaunchAtLoginManager, StartsFromTheServiceStatus) {
    struct Case {
        LoginItemStatus status;
        bool expected;
    };
    // Only enabled turns the switch on; requiresApproval and notFound both count as off.
    const Case cases[] = {{LoginItemStatus::enabled, true},
                          {LoginItemStatus::notRegistered, false},
                          {LoginItemStatus::requiresApproval, false},
                          {LoginItemStatus::notFound, false}};
    for (const Case& c : cases) {
        auto service = std::make_shared<ScriptedLoginItems>();
        service->current = c.status;
        LaunchAtLoginManager manager(service);
        EXPECT_EQ(manager.isEnabled().value(), c.expected) << static_cast<int>(c.status);
        // Construction only reads the status; it never registers or unregisters.
        EXPECT_TRUE(service->calls.empty());
    }
}

TEST(LaunchAtLoginManager, AssigningRegistersOnlyWhenTheSwitchAndTheServiceDiffer) {
    struct Case {
        const char* name;
        LoginItemStatus status;
        bool initialSwitch;
        std::optional<LoginItemStatus> changedBehind;  // another tool changed the login item after creation
        bool assigned;
        std::vector<std::string> calls;
        LoginItemStatus after;
    };
    const Case cases[] = {
        {"same value: nothing", LoginItemStatus::notRegistered, false, {}, false, {}, LoginItemStatus::notRegistered},
        {"same value while on: nothing", LoginItemStatus::enabled, true, {}, true, {}, LoginItemStatus::enabled},
        {"same value while the service differs: nothing", LoginItemStatus::notRegistered, false,
         LoginItemStatus::enabled, false, {}, LoginItemStatus::enabled},
        {"enable", LoginItemStatus::notRegistered, false, {}, true, {"register"}, LoginItemStatus::enabled},
        {"enable while approval is pending registers again", LoginItemStatus::requiresApproval, false, {}, true,
         {"register"}, LoginItemStatus::enabled},
        {"enable when the service already has it", LoginItemStatus::notFound, false, LoginItemStatus::enabled,
         true, {}, LoginItemStatus::enabled},
        {"disable", LoginItemStatus::enabled, true, {}, false, {"unregister"}, LoginItemStatus::notRegistered},
        {"disable when the service already dropped it", LoginItemStatus::enabled, true,
         LoginItemStatus::requiresApproval, false, {}, LoginItemStatus::requiresApproval},
    };
    for (const Case& c : cases) {
        auto service = std::make_shared<ScriptedLoginItems>();
        service->current = c.status;
        LaunchAtLoginManager manager(service);
        // Changing the service after construction shows the decision uses the live status. For
        // example, "enable when the service already has it" starts at notFound with the switch
        // off; the service then becomes enabled, so assigning true makes no call.
        if (c.changedBehind) service->current = *c.changedBehind;
        CapturingLogSink log;
        std::vector<bool> published;
        // The first value delivered is the current switch, so published always begins with
        // initialSwitch.
        auto sub = manager.isEnabled().sink([&](bool v) { published.push_back(v); });
        manager.setIsEnabled(c.assigned);
        EXPECT_EQ(service->calls, c.calls) << c.name;
        EXPECT_EQ(service->current, c.after) << c.name;
        // The assigned value is published even when no service call is made.
        EXPECT_EQ(published, (std::vector<bool>{c.initialSwitch, c.assigned})) << c.name << ": always published";
        EXPECT_TRUE(log.lines().empty()) << c.name;
    }
}

TEST(LaunchAtLoginManager, ARefusalIsLoggedAndTheSwitchSnapsToTheRealState) {
    struct Case {
        LoginItemStatus status;
        bool assigned;
        std::vector<bool> published;
        const char* call;
    };
    // In the first row the switch is false and true is published on assignment. The register call
    // is refused, the manager reads notRegistered back, and it publishes false.
    const Case cases[] = {
        {LoginItemStatus::notRegistered, true, {false, true, false}, "register"},
        {LoginItemStatus::enabled, false, {true, false, true}, "unregister"},
    };
    for (const Case& c : cases) {
        auto service = std::make_shared<ScriptedLoginItems>();
        service->current = c.status;
        service->refusal = "Operation not permitted";
        LaunchAtLoginManager manager(service);
        CapturingLogSink log;
        std::vector<bool> published;
        auto sub = manager.isEnabled().sink([&](bool v) { published.push_back(v); });
        manager.setIsEnabled(c.assigned);
        EXPECT_EQ(published, c.published) << c.call;
        // Exactly one call is made: snapping back copies the service status into the switch
        // without asking the service to change anything.
        EXPECT_EQ(service->calls, std::vector<std::string>{c.call}) << "the snap back finds nothing to do";
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "Tembrel: failed to update launch-at-login setting — Operation not permitted"});
    }
}

TEST(LaunchAtLoginManager, AForeignAutostartEntryIsKeptAndTheSwitchStaysOff) {
    test::TemporaryDirectory home;
    const std::filesystem::path folder = home.path() / "autostart";
    // An entry this service did not write already sits at its file name; enabling must refuse
    // rather than overwrite it.
    const std::string foreign = "[Desktop Entry]\nType=Application\nName=Someone else's\nExec=/usr/bin/true\n";
    // The write must report no error before the service is built, or the rest of the test is
    // meaningless.
    ASSERT_FALSE(writeFileAtomically(folder / "tembrel.desktop", foreign));
    auto service = std::make_shared<AutostartLoginItemService>(folder, "tembrel",
                                                               std::vector<std::string>{"/usr/bin/tembrel"});
    LaunchAtLoginManager manager(service);
    CapturingLogSink log;
    manager.setIsEnabled(true);
    EXPECT_FALSE(manager.isEnabled().value());
    // The foreign entry's bytes are left exactly as they were.
    EXPECT_EQ(readWholeFile(folder / "tembrel.desktop").bytes, foreign);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("Tembrel: failed to update launch-at-login setting — the autostart entry "))
        << log.lines()[0];
}

TEST(LaunchAtLoginManager, AProgramPathNoEntryCanStartLeavesTheSwitchOffWithOneLine) {
    test::TemporaryDirectory home;
    const std::filesystem::path folder = home.path() / "autostart";
    auto service = std::make_shared<AutostartLoginItemService>(
        folder, "tembrel", std::vector<std::string>{"/home/ren\xe9/bin/tembrel", "--demo"});
    LaunchAtLoginManager manager(service);
    CapturingLogSink log;
    manager.setIsEnabled(true);
    EXPECT_FALSE(manager.isEnabled().value());
    // The service itself must not report the login item as enabled afterwards.
    EXPECT_NE(service->status(), LoginItemStatus::enabled);
    EXPECT_FALSE(std::filesystem::exists(folder / "tembrel.desktop"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("Tembrel: failed to update launch-at-login setting — ")) << log.lines()[0];
}

}  // namespace
}  // namespace tembrel
