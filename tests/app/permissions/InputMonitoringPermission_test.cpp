/*
 * Checks InputMonitoringPermission against a scripted listen-event source whose observable flag is
 * what the preflight reports. The status is granted when the source reports observable and denied
 * otherwise, including when there is no source at all. It is read on construction and on refresh.
 * A request asks the source once and schedules a single recheck half a second later on the virtual
 * clock. That recheck does nothing if the permission has been destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/permissions/InputMonitoringPermission.h"
#include "support/ShellFakes.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

using MonitoringStatus = InputMonitoringPermission::Status;

using FakeListenEvents = test::ScriptedListenEvents;

TEST(InputMonitoringPermission, FollowsThePreflightAtCreationAndOnRefresh) {
    test::VirtualTime time;
    auto access = std::make_shared<FakeListenEvents>();
    // One source serves both passes; each pass sets the flag first and then builds a new
    // permission.
    for (bool atStart : {false, true}) {
        access->observable = atStart;
        InputMonitoringPermission permission(access);
        EXPECT_EQ(permission.status().value(), atStart ? MonitoringStatus::granted : MonitoringStatus::denied);
        access->observable = !atStart;
        permission.refresh();
        EXPECT_EQ(permission.status().value(), atStart ? MonitoringStatus::denied : MonitoringStatus::granted);
    }
    // With no source there is nothing to ask, so the status is denied.
    InputMonitoringPermission withoutSource(nullptr);
    EXPECT_EQ(withoutSource.status().value(), MonitoringStatus::denied);
}

TEST(InputMonitoringPermission, ARequestChecksAgainHalfASecondLater) {
    test::VirtualTime time;
    auto access = std::make_shared<FakeListenEvents>();
    InputMonitoringPermission permission(access);
    permission.request();
    // The request reaches the source exactly once.
    EXPECT_EQ(access->requests, 1);
    access->observable = true;
    // The recheck fires at exactly 0.5 s of virtual time: at 0.499 s it has not run yet.
    time.advance(0.499);
    EXPECT_EQ(permission.status().value(), MonitoringStatus::denied);
    time.advance(0.001);
    EXPECT_EQ(permission.status().value(), MonitoringStatus::granted);
}

TEST(InputMonitoringPermission, AGrantAfterTheRecheckShowsOnlyAtTheNextRefresh) {
    test::VirtualTime time;
    auto access = std::make_shared<FakeListenEvents>();
    InputMonitoringPermission permission(access);
    permission.request();
    time.advance(2.0);
    access->observable = true;
    // The one recheck ran at 0.5 s, while still denied. Nothing polls after it, so the grant made
    // at 2 s is still unseen at 7 s.
    time.advance(5.0);
    EXPECT_EQ(permission.status().value(), MonitoringStatus::denied);
    permission.refresh();
    EXPECT_EQ(permission.status().value(), MonitoringStatus::granted);
}

TEST(InputMonitoringPermission, TheRecheckDoesNothingOnceTheOwnerIsGone) {
    test::VirtualTime time;
    auto access = std::make_shared<FakeListenEvents>();
    std::vector<MonitoringStatus> seen;
    Cancellable sub;
    {
        InputMonitoringPermission permission(access);
        sub = permission.status().sink([&](MonitoringStatus s) { seen.push_back(s); });
        permission.request();
    }
    access->observable = true;
    time.advance(1.0);
    // Only the value sent at subscription is seen; the pending recheck finds its owner gone.
    EXPECT_EQ(seen, std::vector<MonitoringStatus>{MonitoringStatus::denied});
}

}  // namespace
}  // namespace tembrel
