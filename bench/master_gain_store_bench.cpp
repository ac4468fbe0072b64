// The main thread's cost of 100 moves of the output slider, each stored
// through a real preferences file: the setGain calls and then every queued
// turn of the run loop, so any write they scheduled is paid here too. Once
// with all moves in one turn, once as a drag: one move per frame (virtual
// time), each in its own turn.

#include <benchmark/benchmark.h>

#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/TemporaryDirectory.h"

namespace {

using namespace tembrel;

struct World {
    test::TemporaryDirectory folder;
    VirtualClock clock;
    RunLoop loop{clock};
    SimulatedAudioHardware hw{loop};
    Preferences defaults{folder.path(), loop};
    std::shared_ptr<OutputDeviceStore> devices;
    std::shared_ptr<MasterVolumeStore> master;

    World() {
        SimDeviceSpec speakers;
        speakers.uid = "speakers";
        speakers.name = "Speakers";
        hw.addDevice(speakers);
        devices = OutputDeviceStore::create(hw, defaults, loop);
        loop.runUntilIdle();
        master = MasterVolumeStore::create(devices, hw, defaults);
    }
};

void BM_HundredSetGainCalls(benchmark::State& state) {
    World world;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) world.master->setGain(static_cast<float>((round + i) % 150) / 100.0f);
        world.loop.advance(seconds(2));  // past any wait between two writes
        ++round;
    }
}
BENCHMARK(BM_HundredSetGainCalls)->Unit(benchmark::kMillisecond);

void BM_HundredSetGainCallsOnePerFrame(benchmark::State& state) {
    World world;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            world.master->setGain(static_cast<float>((round + i) % 150) / 100.0f);
            world.loop.advance(milliseconds(16));
        }
        world.loop.advance(seconds(2));  // the drag's last write
        ++round;
    }
}
BENCHMARK(BM_HundredSetGainCallsOnePerFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
