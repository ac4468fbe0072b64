// One refresh of the application list on the main thread: N processes of
// which 30 play and are already tapped. The per-refresh work must not grow
// with the silent processes beyond reading the process list, which the
// second benchmark measures alone.

#include <benchmark/benchmark.h>

#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "support/AllocationTrap.h"

namespace {

using namespace tembrel;

// The first 30 simulated processes (pids 1000 to 1029) play a sine and are expected to be tapped.
// Every benchmark argument is at least 50, so each run has exactly 30 players and the rest are
// silent.
constexpr std::int32_t kPlaying = 30;

// Builds one speaker device, N running applications with matching simulated processes, and the
// stores that the tap manager needs, all driven by a virtual clock.
struct World {
    VirtualClock clock;
    RunLoop loop{clock};
    SimulatedAudioHardware hw{loop};
    SimulatedWorkspace ws{1};
    Preferences defaults;
    std::shared_ptr<OutputDeviceStore> devices;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<MasterVolumeStore> master;
    std::shared_ptr<ProcessTapManager> manager;

    explicit World(std::int32_t processes) {
        SimDeviceSpec speakers;
        speakers.uid = "speakers";
        speakers.name = "Speakers";
        hw.addDevice(speakers);
        // With N = 500, the pids run from 1000 to 1499, and only i < 30 plays.
        for (std::int32_t i = 0; i < processes; ++i) {
            const std::int32_t pid = 1000 + i;
            const bool playing = i < kPlaying;
            ws.addRunningApplication(RunningApplication{pid, "Application " + std::to_string(i),
                                                        "org.example.app" + std::to_string(i), std::nullopt});
            SimProcessSpec spec;
            spec.pid = pid;
            spec.playing = playing;
            spec.signal = playing ? SimSignal::sine(440, 0.1f) : SimSignal::silence();
            hw.addProcess(spec);
        }
        // Pins one bundle that exists (app3, pid 1003, a player) and one that no process has, so
        // each refresh meets a pinned entry of each kind.
        PreferenceArray pinned{PreferenceValue("org.example.app3"), PreferenceValue("org.example.absent")};
        defaults.setArray(ProcessTapManager::pinnedKey, pinned);
        devices = OutputDeviceStore::create(hw, defaults, loop);
        // Runs what the device store queued on the loop before the stores built on it are created.
        loop.runUntilIdle();
        settings = std::make_unique<AppSettings>(defaults);
        master = MasterVolumeStore::create(devices, hw, defaults);
        manager = ProcessTapManager::create(master, devices, *settings, hw, ws, defaults, loop, {});
        // Refreshing here means the timed refreshes find the taps already in place.
        manager->refreshProcesses();  // taps the 30 players
    }
};

void BM_RefreshProcesses(benchmark::State& state) {
    World world(static_cast<std::int32_t>(state.range(0)));
    if (world.manager->taps().size() != kPlaying) state.SkipWithError("players were not tapped");
    // The trap is created after the world, so setup allocations stay out of the count;
    // kAvgIterations divides the count by the iterations.
    const test::AllocationTrap trap;
    for (auto _ : state) world.manager->refreshProcesses();
    state.counters["allocs_per_refresh"] =
        benchmark::Counter(static_cast<double>(trap.count()), benchmark::Counter::kAvgIterations);
}
// Silent processes grow from 20 to 470 to 4970 while the players stay at 30.
BENCHMARK(BM_RefreshProcesses)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The part that may grow: reading every process object's pid and running flag.
void BM_AudioOutputPIDs(benchmark::State& state) {
    // Same world and the same 30 taps as above, so the only difference is the call being timed.
    World world(static_cast<std::int32_t>(state.range(0)));
    const test::AllocationTrap trap;
    for (auto _ : state) benchmark::DoNotOptimize(world.manager->audioOutputPIDs());
    state.counters["allocs_per_refresh"] =
        benchmark::Counter(static_cast<double>(trap.count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AudioOutputPIDs)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
