/*
 * Drives SimulatedAudioHardware in stepped mode, one device cycle per step, and checks what the
 * speakers play and what the object model reports. Listener callbacks wait on the virtual clock's
 * main queue until runUntilIdle, and aggregate liveness follows that clock. The audio path runs
 * from a process through a tap into an aggregate's I/O proc. The proc's output goes to the
 * aggregate's main device and is mixed there with the playing processes that no tap mutes.
 * Teardown, invalid descriptions and injected failures are checked against liveObjects, which
 * counts what still exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SimTestRig.h"

namespace tembrel {
namespace {

using Samples = std::vector<float>;

// Four stereo frames; the speakers of the rig play four frames per cycle.
const Samples kRamp{0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f};

// Multiplies each sample by k, giving the expected output of a scaling block.
Samples scaled(const Samples& s, float k) {
    Samples out;
    for (float v : s) out.push_back(v * k);
    return out;
}

struct SimHardwareTest : ::testing::Test {
    test::SimTestRig rig;
    SimulatedAudioHardware& hw = rig.hw;
    // Added first, it is the default output, and the removals below fall back to it.
    AudioObjectID speakers = rig.addSpeakers("spk");
};

TEST_F(SimHardwareTest, ListenersRunOnTheMainQueueAndStopAtRemoval) {
    std::vector<std::uint32_t> heard;
    // Registers a listener for one selector on the system object; every delivery appends each
    // changed selector to heard, in order.
    auto listen = [&](std::uint32_t selector) {
        PropertyListenerToken token = kNoListener;
        EXPECT_EQ(hw.addPropertyListener(kSystemObject, {selector},
                                         [&heard](std::span<const PropertyAddress> changed) {
                                             for (const auto& a : changed) heard.push_back(a.selector);
                                         },
                                         token),
                  kAudioOK);
        return token;
    };
    const PropertyListenerToken outToken = listen(kDefaultOutputDeviceProperty);
    const PropertyListenerToken devToken = listen(kDevicesProperty);
    EXPECT_NE(outToken, devToken);

    // Adding a device changes the device list and the user's choice changes the default, so two
    // notifications queue in that order, and nothing runs until the main queue is drained.
    const AudioObjectID usb = rig.addSpeakers("usb");
    hw.userSetDefaultOutput(usb);
    EXPECT_TRUE(heard.empty()) << "delivered inside the call";
    rig.vt.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{kDevicesProperty, kDefaultOutputDeviceProperty}));

    // The program's own setting notifies too; setting the same device again does not.
    heard.clear();
    // Going from usb back to speakers notifies. The repeat of the same device adds nothing, and
    // the system default changes with no listener on its selector.
    EXPECT_EQ(writeUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, speakers), kAudioOK);
    EXPECT_EQ(writeUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, speakers), kAudioOK);
    EXPECT_EQ(writeUInt32(hw, kSystemObject, {kDefaultSystemOutputDeviceProperty}, usb), kAudioOK);
    rig.vt.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{kDefaultOutputDeviceProperty}));

    // Removal needs the same address and token; a delivery already queued is dropped.
    heard.clear();
    // Removing usb queues a device-list change for devToken; the default is already speakers, so
    // outToken gets nothing.
    hw.removeDevice(usb);
    // devToken was registered on kDevicesProperty, so removal under another selector fails.
    EXPECT_EQ(hw.removePropertyListener(kSystemObject, {kDefaultOutputDeviceProperty}, devToken),
              kAudioBadParameter);
    EXPECT_EQ(hw.removePropertyListener(kSystemObject, {kDevicesProperty}, devToken), kAudioOK);
    EXPECT_EQ(hw.removePropertyListener(kSystemObject, {kDevicesProperty}, devToken), kAudioBadParameter);
    // The device-list change queued before the removal is not delivered; only outToken's listener
    // is left.
    rig.vt.runUntilIdle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(hw.liveObjects().listeners, 1u);
}

TEST_F(SimHardwareTest, RemovingTheDefaultDeviceMovesBothDefaults) {
    const AudioObjectID usb = rig.addSpeakers("usb");
    // Both defaults point at usb, so the removal has to move each of them back to speakers; only
    // the default-output listener is counted, and it fires once.
    hw.userSetDefaultOutput(usb);
    hw.userSetDefaultSystemOutput(usb);
    int outChanges = 0;
    PropertyListenerToken token = kNoListener;
    ASSERT_EQ(hw.addPropertyListener(kSystemObject, {kDefaultOutputDeviceProperty},
                                     [&](std::span<const PropertyAddress>) { ++outChanges; }, token),
              kAudioOK);
    hw.removeDevice(usb);
    rig.vt.runUntilIdle();
    EXPECT_EQ(outChanges, 1);
    EXPECT_EQ(hw.defaultOutputDevice(), speakers);
    EXPECT_EQ(hw.defaultSystemOutputDevice(), speakers);
}

TEST_F(SimHardwareTest, TapSilencesItsProcessAndTheAggregateCarriesItToTheMainDevice) {
    const AudioObjectID music = rig.addProcess(10, SimSignal::samples(kRamp));
    // One step plays one cycle, and the untapped process reaches the default speakers unchanged.
    hw.step();
    EXPECT_EQ(hw.lastCycleAudio(speakers), kRamp);

    // Tapped, with nothing to play it back: silence.
    const AudioObjectID tap = rig.tap(music, "tap-1");
    // The tap mutes its process by default and no aggregate plays the tap yet, so all eight
    // samples are zero.
    hw.step();
    EXPECT_EQ(hw.lastCycleAudio(speakers), Samples(8, 0.0f));

    const AudioObjectID agg = rig.aggregate("spk", "tap-1");
    const AudioDeviceIOProcID proc = rig.startProc(agg, test::SimTestRig::scalingBlock(0.5f));
    hw.step();
    // The aggregate's I/O proc reads the tap as input, and its scaled output reaches spk, its main
    // device.
    EXPECT_EQ(hw.lastCycleAudio(speakers), scaled(kRamp, 0.5f));

    // Teardown in reverse order; the process is heard directly again.
    EXPECT_EQ(hw.deviceStop(agg, proc), kAudioOK);
    EXPECT_EQ(hw.destroyIOProcID(agg, proc), kAudioOK);
    EXPECT_EQ(hw.destroyAggregateDevice(agg), kAudioOK);
    EXPECT_EQ(hw.destroyProcessTap(tap), kAudioOK);
    hw.step();
    EXPECT_EQ(hw.lastCycleAudio(speakers), kRamp);
    EXPECT_EQ(hw.liveObjects(), SimObjectCounts{});
    // Four steps in all, so four cycles and 4 × 8 = 32 samples kept.
    EXPECT_EQ(hw.cyclesPlayed(speakers), 4u);
    EXPECT_EQ(hw.playedAudio(speakers).size(), 4 * kRamp.size());
}

TEST_F(SimHardwareTest, MainDeviceMixesAggregatesWithUntappedProcesses) {
    const AudioObjectID tapped = rig.addProcess(10, SimSignal::samples(kRamp));
    rig.addProcess(11, SimSignal::samples(Samples(8, 0.25f)));
    // Not playing: silent even though it has a signal.
    rig.addProcess(12, SimSignal::samples(Samples(8, 5.0f)), false);
    // An unmuted tap leaves its process audible.
    const AudioObjectID echo = rig.addProcess(13, SimSignal::samples(Samples(8, 0.125f)));
    rig.tap(echo, "echo", TapMuteBehavior::unmuted);

    rig.tap(tapped, "tap-1");
    rig.startProc(rig.aggregate("spk", "tap-1"), test::SimTestRig::scalingBlock(2.0f));
    hw.step();
    // Per sample: 2 × ramp from the aggregate, plus 0.25 from process 11, plus 0.125 from the
    // unmuted echo; process 12's 5.0 adds nothing. The first sample is 0.2 + 0.375 = 0.575.
    Samples expected = scaled(kRamp, 2.0f);
    for (float& v : expected) v += 0.25f + 0.125f;
    const Samples played = hw.lastCycleAudio(speakers);
    ASSERT_EQ(played.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(played[i], expected[i]) << i;
}

TEST_F(SimHardwareTest, ProcessPlaysToItsOwnDeviceOrElseTheDefault) {
    const AudioObjectID usb = rig.addSpeakers("usb");
    const AudioObjectID p = rig.addProcess(10, SimSignal::samples(kRamp));
    // Routed by device uid, so the default speakers get silence.
    hw.setProcessOutputDevice(p, "usb");
    hw.step();
    EXPECT_EQ(hw.lastCycleAudio(usb), kRamp);
    EXPECT_EQ(hw.lastCycleAudio(speakers), Samples(8, 0.0f));
    // With its own device gone, the process falls back to the default.
    hw.removeDevice(usb);
    hw.step();
    EXPECT_EQ(hw.lastCycleAudio(speakers), kRamp);
}

TEST_F(SimHardwareTest, SineIsRenderedAtTheDeviceRate) {
    hw.setPlayedAudioLimit(48000);
    // 480 frames per cycle at the default 48 kHz, so three steps give 3 × 480 × 2 = 2880 samples.
    const AudioObjectID big = rig.addSpeakers("big", 480);
    const AudioObjectID p = rig.addProcess(10, SimSignal::sine(1000, 0.5f));
    hw.setProcessOutputDevice(p, "big");
    hw.step(3);
    const Samples played = hw.playedAudio(big);
    ASSERT_EQ(played.size(), 3u * 480 * 2);
    // Every seventh frame of 1440 is checked against 0.5·sin(2π·1000·f/48000), with the frame
    // count running across cycles. At f = 84, which is 1.75 periods in, the value is −0.5. Left
    // and right carry the same sample.
    for (std::size_t f = 0; f < 1440; f += 7) {
        const double expected = 0.5 * std::sin(2 * 3.141592653589793 * 1000.0 * static_cast<double>(f) / 48000.0);
        EXPECT_NEAR(played[2 * f], expected, 1e-5) << f;
        EXPECT_EQ(played[2 * f], played[2 * f + 1]);
    }
}

TEST_F(SimHardwareTest, SteppingRunsExactlyTheCyclesAskedAndNoneAfterStop) {
    const AudioObjectID p = rig.addProcess(10, SimSignal::samples(kRamp));
    rig.tap(p, "tap-1");
    const AudioObjectID agg = rig.aggregate("spk", "tap-1");
    int calls = 0;
    std::vector<double> sampleTimes;
    AudioDeviceIOProcID proc = kNoIOProc;
    // The block checks the shapes it is handed: one stereo input buffer and one output buffer of 4
    // frames × 2 channels × 4 bytes = 32 bytes.
    ASSERT_EQ(hw.createIOProcIDWithBlock(agg,
                                         [&](const AudioTimeStamp& now, const AudioBufferList& in,
                                             const AudioTimeStamp&, AudioBufferList& out, const AudioTimeStamp&) {
                                             ++calls;
                                             sampleTimes.push_back(now.sampleTime);
                                             EXPECT_EQ(in.numberBuffers, 1u);
                                             EXPECT_EQ(in.buffers[0].numberChannels, 2u);
                                             EXPECT_EQ(out.numberBuffers, 1u);
                                             EXPECT_EQ(out.buffers[0].dataByteSize, 4u * 2 * sizeof(float));
                                         },
                                         proc),
              kAudioOK);
    hw.step(2);
    EXPECT_EQ(calls, 0) << "created, not started";
    ASSERT_EQ(hw.deviceStart(agg, proc), kAudioOK);
    hw.step(3);
    EXPECT_EQ(calls, 3);
    // Sample times start at 0 with the first cycle after the start, though two steps had already
    // run, and advance by the four-frame buffer.
    EXPECT_EQ(sampleTimes, (std::vector<double>{0, 4, 8}));
    EXPECT_EQ(hw.liveObjects().runningIOProcs, 1u);
    ASSERT_EQ(hw.deviceStop(agg, proc), kAudioOK);
    hw.step(3);
    EXPECT_EQ(calls, 3);
    // The speakers cycle on every step whether or not the proc runs: 2 + 3 + 3 = 8.
    EXPECT_EQ(hw.cyclesPlayed(speakers), 8u);
}

TEST_F(SimHardwareTest, AggregateBecomesAliveAfterTheDelayOnTheVirtualClock) {
    const AudioObjectID p = rig.addProcess(10, SimSignal::silence());
    rig.tap(p, "tap-1");
    rig.tap(rig.addProcess(11, SimSignal::silence()), "tap-2");
    // The aggregate reports not alive, and refuses to start, until 50 ms of virtual time have
    // passed since its creation.
    hw.setAggregateAliveDelay(milliseconds(50));
    const AudioObjectID agg = rig.aggregate("spk", "tap-1");
    auto alive = [&](AudioObjectID device) {
        std::uint32_t flag = 99;
        EXPECT_EQ(readUInt32(hw, device, {kDeviceIsAliveProperty}, flag), kAudioOK);
        return flag;
    };
    EXPECT_EQ(alive(agg), 0u);
    AudioDeviceIOProcID proc = kNoIOProc;
    ASSERT_EQ(hw.createIOProcIDWithBlock(agg, test::SimTestRig::scalingBlock(1), proc), kAudioOK);
    EXPECT_EQ(hw.deviceStart(agg, proc), kAudioDeviceUnavailable);
    // A blocking poll on the main thread moves virtual time, as the engine's wait does.
    rig.vt.clock.sleepFor(milliseconds(40));
    EXPECT_EQ(alive(agg), 0u);
    rig.vt.clock.sleepFor(milliseconds(10));
    EXPECT_EQ(alive(agg), 1u);
    EXPECT_EQ(hw.deviceStart(agg, proc), kAudioOK);

    // With no delay set, an aggregate never becomes alive, however far the clock advances.
    hw.setAggregateAliveDelay(std::nullopt);
    const AudioObjectID never = rig.aggregate("spk", "tap-2", "agg-2");
    rig.vt.advance(60);
    EXPECT_EQ(alive(never), 0u);

    // The aggregate's rate, layout and name come from its description and main device.
    double rate = 0;
    EXPECT_EQ(readFloat64(hw, agg, {kNominalSampleRateProperty}, rate), kAudioOK);
    EXPECT_EQ(rate, 48000.0);
    std::string name;
    EXPECT_EQ(readText(hw, agg, {kNameProperty}, name), kAudioOK);
    EXPECT_EQ(name, "Tembrel – Test");
    std::vector<AudioObjectID> devices;
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, {kDevicesProperty}, devices), kAudioOK);
    // The device list holds hardware and aggregates alike, in the order they were added.
    EXPECT_EQ(devices, (std::vector<AudioObjectID>{speakers, agg, never}));
}

TEST_F(SimHardwareTest, InvalidAggregateDescriptionsAreRefused) {
    rig.tap(rig.addProcess(10, SimSignal::silence()), "tap-1");
    const AudioObjectID agg = rig.aggregate("spk", "tap-1", "taken");
    ASSERT_NE(agg, kUnknownObject);
    using Edit = void (*)(AggregateDeviceDescription&);
    struct Case {
        const char* what;
        Edit edit;
    };
    // Each case breaks one field of an otherwise valid description. "taken" is the aggregate made
    // above, so it fails both as a new uid and as a main device.
    const Case cases[] = {
        {"no uid", [](AggregateDeviceDescription& d) { d.uid.clear(); }},
        {"uid in use", [](AggregateDeviceDescription& d) { d.uid = "taken"; }},
        {"uid of a hardware device", [](AggregateDeviceDescription& d) { d.uid = "spk"; }},
        {"unknown main device", [](AggregateDeviceDescription& d) { d.mainSubDeviceUID = "nope"; }},
        {"aggregate as main device", [](AggregateDeviceDescription& d) { d.mainSubDeviceUID = "taken"; }},
        {"unknown sub-device", [](AggregateDeviceDescription& d) { d.subDeviceUIDs.push_back("nope"); }},
        {"unknown tap", [](AggregateDeviceDescription& d) { d.tapUUIDs = {"no-such-tap"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AggregateDeviceDescription d = test::SimTestRig::aggregateOn("spk", "tap-1", "fresh");
        c.edit(d);
        // 4242 shows that a refused create leaves the id unwritten.
        AudioObjectID id = 4242;
        EXPECT_EQ(hw.createAggregateDevice(d, id), kAudioBadParameter);
        EXPECT_EQ(id, 4242u);
    }
    EXPECT_EQ(hw.liveObjects().aggregates, 1u);
    // The refused attempts leave the existing aggregate's description unchanged.
    EXPECT_EQ(hw.aggregateDescription(agg), test::SimTestRig::aggregateOn("spk", "tap-1", "taken"));
}

TEST_F(SimHardwareTest, TapNeedsAProcessAndAUniqueUUID) {
    const AudioObjectID p = rig.addProcess(10, SimSignal::silence());
    ProcessTapDescription d;
    d.process = p;
    d.uuid = "u";
    AudioObjectID tap = kUnknownObject;
    ASSERT_EQ(hw.createProcessTap(d, tap), kAudioOK);
    // Without a mute setting, the tap mutes its process.
    EXPECT_EQ(hw.tapDescription(tap)->muteBehavior, TapMuteBehavior::mutedWhenTapped);
    AudioObjectID other = kUnknownObject;
    // The same uuid again is refused, as is an empty one. A device in place of a process is a bad
    // object, and so is destroying a device as a tap.
    EXPECT_EQ(hw.createProcessTap(d, other), kAudioBadParameter);
    d.uuid.clear();
    EXPECT_EQ(hw.createProcessTap(d, other), kAudioBadParameter);
    d.uuid = "v";
    d.process = speakers;
    EXPECT_EQ(hw.createProcessTap(d, other), kAudioBadObject);
    EXPECT_EQ(hw.destroyProcessTap(speakers), kAudioBadObject);
    EXPECT_EQ(hw.liveObjects().taps, 1u);
}

TEST_F(SimHardwareTest, InjectedFailuresLeaveNothingRunning) {
    const AudioObjectID p = rig.addProcess(10, SimSignal::samples(kRamp));
    // failNext with no count fails only the next call of that kind, and the retry right after
    // succeeds.
    hw.failNext(SimCall::createProcessTap, -100);
    ProcessTapDescription d;
    d.process = p;
    d.uuid = "tap-1";
    AudioObjectID tap = kUnknownObject;
    EXPECT_EQ(hw.createProcessTap(d, tap), -100);
    EXPECT_EQ(hw.liveObjects().taps, 0u);
    EXPECT_EQ(hw.createProcessTap(d, tap), kAudioOK);

    hw.failNext(SimCall::createAggregateDevice, -101);
    AudioObjectID agg = kUnknownObject;
    EXPECT_EQ(hw.createAggregateDevice(test::SimTestRig::aggregateOn("spk", "tap-1"), agg), -101);
    EXPECT_EQ(hw.createAggregateDevice(test::SimTestRig::aggregateOn("spk", "tap-1"), agg), kAudioOK);

    int calls = 0;
    AudioDeviceIOProcID proc = kNoIOProc;
    hw.failNext(SimCall::createIOProcID, -102);
    auto block = [&](const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&, AudioBufferList&,
                     const AudioTimeStamp&) { ++calls; };
    EXPECT_EQ(hw.createIOProcIDWithBlock(agg, block, proc), -102);
    EXPECT_EQ(proc, kNoIOProc);
    ASSERT_EQ(hw.createIOProcIDWithBlock(agg, block, proc), kAudioOK);
    // A failed start leaves the proc created but not running, so two steps call nothing.
    hw.failNext(SimCall::deviceStart, -103);
    EXPECT_EQ(hw.deviceStart(agg, proc), -103);
    hw.step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(hw.liveObjects().runningIOProcs, 0u);

    // A failed destroy leaves the object, and the count shows it.
    hw.failNext(SimCall::destroyAggregateDevice, -104);
    EXPECT_EQ(hw.destroyAggregateDevice(agg), -104);
    EXPECT_EQ(hw.liveObjects().aggregates, 1u);
}

TEST_F(SimHardwareTest, DestroyingARunningProcOrItsDeviceStopsAndReleasesTheBlock) {
    const AudioObjectID p = rig.addProcess(10, SimSignal::samples(kRamp));
    rig.tap(p, "tap-1");
    const AudioObjectID agg = rig.aggregate("spk", "tap-1");
    // After the reset the block holds the only remaining copy of owner, so the weak pointer shows
    // when the proc lets go of its block.
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watched = owner;
    const AudioDeviceIOProcID first =
        rig.startProc(agg, [owner](const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&,
                                   AudioBufferList&, const AudioTimeStamp&) { ++*owner; });
    owner.reset();
    hw.step();
    // One step ran the started proc once.
    EXPECT_EQ(*watched.lock(), 1);
    // Destroyed without a stop: it is stopped first, and the last copy of the block goes with it.
    EXPECT_EQ(hw.destroyIOProcID(agg, first), kAudioOK);
    EXPECT_TRUE(watched.expired());
    // The id is gone after the first destroy.
    EXPECT_EQ(hw.destroyIOProcID(agg, first), kAudioBadParameter);

    auto second = std::make_shared<int>(0);
    watched = second;
    rig.startProc(agg, [second](const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&,
                                AudioBufferList&, const AudioTimeStamp&) { ++*second; });
    second.reset();
    // Destroying the aggregate under a running proc stops it and frees its block; the tap outlives
    // the aggregate.
    EXPECT_EQ(hw.destroyAggregateDevice(agg), kAudioOK);
    EXPECT_TRUE(watched.expired());
    const SimObjectCounts counts = hw.liveObjects();
    EXPECT_EQ(counts.ioProcs, 0u);
    EXPECT_EQ(counts.aggregates, 0u);
    EXPECT_EQ(counts.taps, 1u);
}

}  // namespace
}  // namespace tembrel
