// The manager changes and tears down taps while their device threads run.
#include <gtest/gtest.h>

#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

// In realtime mode the devices' threads run on their own while this thread changes controls. Of
// four playing applications, 11 and 12 share one bundle id, and each plays a sine at 200 + 10 ×
// pid Hz.
TEST(ProcessTapManagerConcurrency, ControlsAndTeardownWhileDevicesRun) {
    test::VirtualTime vt;
    SimulatedAudioHardware hw(vt.loop, SimRunMode::realtime);
    SimulatedWorkspace ws(1);
    Preferences defaults;
    SimDeviceSpec speakers;
    speakers.uid = "speakers";
    speakers.name = "Speakers";
    speakers.bufferFrames = 64;
    const AudioObjectID speakersID = hw.addDevice(speakers);
    const std::vector<std::pair<std::int32_t, std::string>> apps{
        {10, "us.zoom.xos"}, {11, "org.example.music"}, {12, "org.example.music"}, {13, "org.example.radio"}};
    for (const auto& [pid, id] : apps) {
        ws.addRunningApplication(RunningApplication{pid, id, id, std::nullopt});
        SimProcessSpec spec;
        spec.pid = pid;
        spec.signal = SimSignal::sine(200.0 + pid * 10, 0.3f);
        hw.addProcess(spec);
    }
    auto devices = OutputDeviceStore::create(hw, defaults, vt.loop);
    // The device store's queued work on the loop finishes before the master store and the manager
    // are built on it.
    vt.runUntilIdle();
    AppSettings settings(defaults);
    settings.setAutoDuckEnabled(true);
    auto master = MasterVolumeStore::create(devices, hw, defaults);
    auto manager = ProcessTapManager::create(master, devices, settings, hw, ws, defaults, vt.loop, {});
    manager->start();
    ASSERT_EQ(manager->taps().size(), 4u);

    // Over 200 rounds, volume cycles from 0.0 to 1.9 in tenths, 13 is muted every third round, and
    // bass runs from -6 to +6 with voice from 0 to 6. Master runs from 0.0 to 1.4, and at round
    // 100 every tap is rebuilt under the running devices.
    for (int round = 0; round < 200; ++round) {
        const float v = static_cast<float>(round % 20) / 10.0f;
        manager->setVolume(11, v);
        manager->setMuted(round % 3 == 0, 13);
        manager->setEQ(11, static_cast<float>(round % 13) - 6.0f, 3.0f, static_cast<float>(round % 7));
        master->setGain(static_cast<float>(round % 15) / 10.0f);
        vt.advance(ProcessTapManager::duckInterval);  // ducking ticks read the audio threads' peaks
        if (round == 100) manager->rebuildAllTaps();
    }
    // Four taps remain, and stopping leaves no running IO procs and no aggregate devices.
    EXPECT_EQ(manager->taps().size(), 4u);
    EXPECT_GT(hw.cyclesPlayed(speakersID), 0u);  // the taps did play
    manager->stop();
    EXPECT_EQ(hw.liveObjects().runningIOProcs, 0u);
    EXPECT_EQ(hw.liveObjects().aggregates, 0u);
}

}  // namespace
}  // namespace tembrel
