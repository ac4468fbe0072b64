/*
 * Checks how AudioRecordingPermission maps the capture back end's state to its own Status, when it
 * republishes, and how the answer to a request reaches it. The status is read from the back end on
 * construction and on each refresh. A request's answer is held until the virtual time loop runs.
 * With a null back end the status stays unknown and each call logs a fault. rawValue and
 * audioRecordingStatusFromRawValue convert a status to and from its case-sensitive name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/permissions/AudioRecordingPermission.h"
#include "platform/audio/sim/SimulatedCaptureAccess.h"
#include "platform/core/Log.h"
#include "support/VirtualTime.h"
#include "support/FakeCaptureAccess.h"

namespace tembrel {
namespace {

using RecordingStatus = AudioRecordingPermission::Status;

// Covers all nine start-and-later pairs: granted maps to authorized and the other states keep
// their names. A refresh may move the status in any direction, including back to unknown.
TEST(AudioRecordingPermission, TakesTheBackEndsStateAtCreationAndAtEveryRefresh) {
    struct Case {
        AudioCaptureAccessState backEnd;
        RecordingStatus expected;
    };
    const Case cases[] = {{AudioCaptureAccessState::unknown, RecordingStatus::unknown},
                          {AudioCaptureAccessState::denied, RecordingStatus::denied},
                          {AudioCaptureAccessState::granted, RecordingStatus::authorized}};
    for (const Case& atStart : cases) {
        for (const Case& later : cases) {
            test::VirtualTime time;
            auto access = std::make_shared<test::FakeCaptureAccess>();
            access->state = atStart.backEnd;
            AudioRecordingPermission permission(access);
            EXPECT_EQ(permission.status().value(), atStart.expected);
            access->state = later.backEnd;
            permission.refresh();
            EXPECT_EQ(permission.status().value(), later.expected);
        }
    }
}

// Nothing is deduplicated: the value sent at subscription plus one per refresh gives three equal
// entries.
TEST(AudioRecordingPermission, EveryRefreshPublishesEvenWithTheSameAnswer) {
    test::VirtualTime time;
    auto access = std::make_shared<test::FakeCaptureAccess>();
    access->state = AudioCaptureAccessState::granted;
    AudioRecordingPermission permission(access);
    std::vector<RecordingStatus> seen;
    auto sub = permission.status().sink([&](RecordingStatus s) { seen.push_back(s); });
    permission.refresh();
    permission.refresh();
    EXPECT_EQ(seen, (std::vector<RecordingStatus>{RecordingStatus::authorized, RecordingStatus::authorized,
                                                  RecordingStatus::authorized}));
}

TEST(AudioRecordingPermission, TheRequestsAnswerArrivesOnTheMainQueue) {
    struct Case {
        AudioCaptureAccessState before;
        bool granted;
        RecordingStatus after;
    };
    // A refusal also takes back an earlier grant.
    const Case cases[] = {{AudioCaptureAccessState::unknown, true, RecordingStatus::authorized},
                          {AudioCaptureAccessState::unknown, false, RecordingStatus::denied},
                          {AudioCaptureAccessState::granted, false, RecordingStatus::denied},
                          {AudioCaptureAccessState::denied, true, RecordingStatus::authorized}};
    for (const Case& c : cases) {
        test::VirtualTime time;
        auto access = std::make_shared<test::FakeCaptureAccess>();
        access->state = c.before;
        AudioRecordingPermission permission(access);
        const RecordingStatus before = permission.status().value();
        permission.request();
        // One request hands the fake exactly one callback to answer.
        ASSERT_EQ(access->pendingRequests(), 1u);
        access->answer(c.granted);
        EXPECT_EQ(permission.status().value(), before) << "published inside the back end's call";
        // Draining the loop applies the answer, which replaces the earlier status in either
        // direction.
        time.runUntilIdle();
        EXPECT_EQ(permission.status().value(), c.after);
    }
}

// The answer to a request made before destruction is dropped; only the value sent at subscription
// is seen.
TEST(AudioRecordingPermission, AnAnswerAfterTheOwnerIsGoneChangesNothing) {
    test::VirtualTime time;
    auto access = std::make_shared<test::FakeCaptureAccess>();
    std::vector<RecordingStatus> seen;
    Cancellable sub;
    {
        AudioRecordingPermission permission(access);
        sub = permission.status().sink([&](RecordingStatus s) { seen.push_back(s); });
        permission.request();
    }
    access->answer(true);
    time.runUntilIdle();
    EXPECT_EQ(seen, std::vector<RecordingStatus>{RecordingStatus::unknown});
}

TEST(AudioRecordingPermission, WithoutABackEndTheStatusStaysAndEachCallLogs) {
    test::VirtualTime time;
    // The sink exists before the permission, so construction is logged too: construction, refresh
    // and request give the three fault records.
    CapturingLogSink log;
    AudioRecordingPermission permission(nullptr);
    permission.refresh();
    permission.request();
    time.runUntilIdle();
    EXPECT_EQ(permission.status().value(), RecordingStatus::unknown);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 3u);
    for (const LogRecord& r : records) {
        EXPECT_EQ(r.level, LogLevel::fault);
        EXPECT_EQ(r.subsystem, "com.orsalin.tembrel");
        EXPECT_EQ(r.category, "AudioRecordingPermission");
    }
    // Construction and refresh log the same message; the request logs a different one.
    EXPECT_EQ(records[0].message, records[1].message);
    EXPECT_NE(records[1].message, records[2].message);
}

// The simulated back end reports access as granted from the start, and a request leaves the status
// authorized.
TEST(AudioRecordingPermission, OnTheSimulatedHardwareItIsAuthorized) {
    test::VirtualTime time;
    AudioRecordingPermission permission(std::make_shared<SimulatedCaptureAccess>());
    EXPECT_EQ(permission.status().value(), RecordingStatus::authorized);
    permission.request();
    time.runUntilIdle();
    EXPECT_EQ(permission.status().value(), RecordingStatus::authorized);
}

// Each status's name converts back to that status. The lookup is case-sensitive, so "Authorized"
// is not found.
TEST(AudioRecordingPermission, RawValuesAreTheNames) {
    for (RecordingStatus s : {RecordingStatus::unknown, RecordingStatus::denied, RecordingStatus::authorized})
        EXPECT_EQ(audioRecordingStatusFromRawValue(rawValue(s)), s);
    EXPECT_EQ(rawValue(RecordingStatus::authorized), "authorized");
    EXPECT_EQ(audioRecordingStatusFromRawValue("Authorized"), std::nullopt);
    EXPECT_EQ(audioRecordingStatusFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace tembrel
