#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SimTestRig.h"

namespace tembrel {
namespace {

using Samples = std::vector<float>;
const Samples kRamp{0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f};

template <typename Predicate>
void waitUntil(Predicate done) {
    while (!done()) std::this_thread::yield();
}

// Device threads run free on the virtual clock (cycles back to back), so these
// tests wait for progress, never for time.
struct RealtimeSimTest : ::testing::Test {
    test::SimTestRig rig{SimRunMode::realtime};
    SimulatedAudioHardware& hw = rig.hw;
    AudioObjectID speakers = rig.addSpeakers("spk");

    // A tapped process with its aggregate; returns the aggregate.
    AudioObjectID chain(std::int32_t pid) {
        const std::string n = std::to_string(pid);
        rig.tap(rig.addProcess(pid, SimSignal::samples(kRamp)), "tap-" + n);
        return rig.aggregate("spk", "tap-" + n, "agg-" + n);
    }

    static AudioDeviceIOBlock counter(std::atomic<int>& calls) {
        return [&calls](const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&, AudioBufferList&,
                        const AudioTimeStamp&) { calls.fetch_add(1, std::memory_order_relaxed); };
    }
};

TEST_F(RealtimeSimTest, StopWaitsForTheCycleInFlightAndNoBlockRunsAfterIt) {
    const AudioObjectID agg = chain(10);
    // A second device keeps running, to see the threads make progress after the stop.
    std::atomic<int> otherCalls{0};
    const AudioObjectID other = chain(11);
    const AudioDeviceIOProcID otherProc = rig.startProc(other, counter(otherCalls));

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> hold{true}, entered{false}, stopReturned{false};
        std::atomic<int> calls{0}, lateCalls{0};
        const AudioDeviceIOProcID proc = rig.startProc(
            agg, [&](const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&, AudioBufferList&,
                     const AudioTimeStamp&) {
                calls.fetch_add(1);
                entered.store(true);
                while (hold.load()) std::this_thread::yield();
                if (stopReturned.load()) lateCalls.fetch_add(1);
            });
        waitUntil([&] { return entered.load(); });

        std::thread stopper([&] {
            EXPECT_EQ(hw.deviceStop(agg, proc), kAudioOK);
            stopReturned.store(true);
        });
        // The stop has taken the proc out of the running ones and now waits for
        // the cycle that is held: while the other device goes on cycling, it
        // cannot return.
        waitUntil([&] { return hw.liveObjects().runningIOProcs == 1; });
        const int otherWhileHeld = otherCalls.load();
        waitUntil([&] { return otherCalls.load() > otherWhileHeld + 5; });
        EXPECT_FALSE(stopReturned.load());
        hold.store(false);
        stopper.join();

        const int callsAtStop = calls.load();
        const int otherAtStop = otherCalls.load();
        waitUntil([&] { return otherCalls.load() > otherAtStop + 20; });
        EXPECT_EQ(calls.load(), callsAtStop);
        EXPECT_EQ(lateCalls.load(), 0);
        EXPECT_EQ(hw.destroyIOProcID(agg, proc), kAudioOK);
    }
    EXPECT_EQ(hw.deviceStop(other, otherProc), kAudioOK);
    EXPECT_EQ(hw.liveObjects().runningIOProcs, 0u);
}

TEST_F(RealtimeSimTest, ChainsComeAndGoWhileOtherDevicesRun) {
    const AudioObjectID steady = chain(10);
    rig.startProc(steady, test::SimTestRig::scalingBlock(0.5f));

    for (int i = 0; i < 20; ++i) {
        const AudioObjectID agg = chain(100 + i);
        std::atomic<int> calls{0};
        const AudioDeviceIOProcID proc = rig.startProc(agg, counter(calls));
        waitUntil([&] { return calls.load() > 2; });
        // Main-thread traffic while the devices run.
        std::uint32_t alive = 0;
        EXPECT_EQ(readUInt32(hw, agg, {kDeviceIsAliveProperty}, alive), kAudioOK);
        hw.userSetDefaultSystemOutput(speakers);
        (void)hw.lastCycleAudio(speakers);
        rig.vt.runUntilIdle();

        EXPECT_EQ(hw.deviceStop(agg, proc), kAudioOK);
        EXPECT_EQ(hw.destroyIOProcID(agg, proc), kAudioOK);
        EXPECT_EQ(hw.destroyAggregateDevice(agg), kAudioOK);
    }
    // The steady chain kept delivering its scaled tap to the speakers.
    const std::uint64_t before = hw.cyclesPlayed(speakers);
    waitUntil([&] { return hw.cyclesPlayed(speakers) > before + 5; });
    const Samples last = hw.lastCycleAudio(speakers);
    ASSERT_EQ(last.size(), kRamp.size());
    for (std::size_t k = 0; k < last.size(); ++k) EXPECT_FLOAT_EQ(last[k], kRamp[k] * 0.5f);

    const SimObjectCounts counts = hw.liveObjects();
    EXPECT_EQ(counts.aggregates, 1u);
    EXPECT_EQ(counts.runningIOProcs, 1u);
    // The steady device is still running: the hardware's destruction joins its thread.
}

TEST_F(RealtimeSimTest, DestroyingARunningProcWithoutStopWaitsAndReleasesIt) {
    const AudioObjectID agg = chain(10);
    auto count = std::make_shared<std::atomic<int>>(0);
    const AudioDeviceIOProcID proc = rig.startProc(
        agg, [count](const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&, AudioBufferList&,
                     const AudioTimeStamp&) { count->fetch_add(1); });
    waitUntil([&] { return count->load() > 3; });
    EXPECT_EQ(hw.destroyIOProcID(agg, proc), kAudioOK);
    const int atDestroy = count->load();
    EXPECT_EQ(count.use_count(), 1) << "the block was released with its proc";

    std::atomic<int> otherCalls{0};
    const AudioObjectID other = chain(11);
    const AudioDeviceIOProcID otherProc = rig.startProc(other, counter(otherCalls));
    waitUntil([&] { return otherCalls.load() > 20; });
    EXPECT_EQ(count->load(), atDestroy);
    // The counter lives on this stack frame: its device stops before the frame goes.
    EXPECT_EQ(hw.deviceStop(other, otherProc), kAudioOK);
}

}  // namespace
}  // namespace tembrel
