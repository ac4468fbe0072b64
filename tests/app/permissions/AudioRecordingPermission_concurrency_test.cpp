/*
 * Has the capture back end answer on a separate std::thread. Checks that AudioRecordingPermission
 * still publishes status only on the thread that drains the virtual time loop, and publishes
 * nothing once the permission is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "app/permissions/AudioRecordingPermission.h"
#include "support/VirtualTime.h"
#include "support/FakeCaptureAccess.h"

namespace tembrel {
namespace {

using Status = AudioRecordingPermission::Status;

// The back end answers on a thread of its own, as a real one does.
TEST(AudioRecordingPermissionThreads, AnAnswerFromAnotherThreadIsPublishedOnTheMainThread) {
    test::VirtualTime time;
    auto access = std::make_shared<test::FakeCaptureAccess>();
    AudioRecordingPermission permission(access);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> publishedOn;
    // The sink fires at once with the current status, so the first entry comes from subscribing
    // and the second from the answer.
    auto sub = permission.status().sink([&](Status) { publishedOn.push_back(std::this_thread::get_id()); });
    permission.request();
    std::thread backEnd([&] { access->answer(true); });
    backEnd.join();
    // The back-end thread only queued the answer; this drain on the main thread applies and
    // publishes it.
    time.runUntilIdle();
    EXPECT_EQ(permission.status().value(), Status::authorized);
    ASSERT_EQ(publishedOn.size(), 2u);
    EXPECT_EQ(publishedOn[1], mainThread);
}

TEST(AudioRecordingPermissionThreads, ALateAnswerFromAnotherThreadAfterTheOwnerIsGoneDoesNothing) {
    test::VirtualTime time;
    auto access = std::make_shared<test::FakeCaptureAccess>();
    int published = 0;
    // Declared outside the block so the subscription outlives the permission it came from.
    Cancellable sub;
    {
        auto permission = std::make_unique<AudioRecordingPermission>(access);
        sub = permission->status().sink([&](Status) { ++published; });
        permission->request();
        permission->request();
        // One answer races with the owner going away, the other comes after.
        std::thread racing([&] { access->answer(false); });
        permission.reset();
        racing.join();
    }
    std::thread late([&] { access->answer(true); });
    late.join();
    time.runUntilIdle();
    // Only the publish made at subscription counts: neither answer reaches the sink, whether it
    // raced the reset or came after it.
    EXPECT_EQ(published, 1);
}

}  // namespace
}  // namespace tembrel
