// Re-syncing the application list's rows when the tap manager republishes
// its list, at 10 and 100 rows: the cost per republish must stay flat per row.
//   OneRowChanged: one row's volume changes (what a slider move or a level
//     change elsewhere does); the baseline is the same call with no view.
//   EveryRowRebuilt: a setting every row shows changes (all row models rebuilt).

#include <benchmark/benchmark.h>

#include "MixerBenchWorld.h"
#include "support/AllocationTrap.h"
#include "ui/mixer/AppListSection.h"

namespace {

using namespace tembrel;

void perRow(benchmark::State& state, std::size_t allocations) {
    state.counters["allocs_per_republish"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_OneRowChanged_NoView(benchmark::State& state) {
    bench::benchApplication();
    bench::MixerBenchWorld world(static_cast<int>(state.range(0)), std::nullopt);
    if (world.manager->processes().value().size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("applications were not tapped");
    float v = 0.5f;
    const test::AllocationTrap trap;
    for (auto _ : state) {
        world.manager->setVolume(1000, v);
        v = v == 0.5f ? 0.6f : 0.5f;
    }
    perRow(state, trap.count());
}
BENCHMARK(BM_OneRowChanged_NoView)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_OneRowChanged_WithView(benchmark::State& state) {
    bench::benchApplication();
    bench::MixerBenchWorld world(static_cast<int>(state.range(0)), std::nullopt);
    AppListSection section(world.stores(), [] { return ThemeLook::named("blue"); });
    if (section.rows().size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("rows missing");
    float v = 0.5f;
    const test::AllocationTrap trap;
    for (auto _ : state) {
        world.manager->setVolume(1000, v);
        v = v == 0.5f ? 0.6f : 0.5f;
    }
    perRow(state, trap.count());
}
BENCHMARK(BM_OneRowChanged_WithView)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_EveryRowRebuilt(benchmark::State& state) {
    bench::benchApplication();
    bench::MixerBenchWorld world(static_cast<int>(state.range(0)), std::nullopt);
    AppListSection section(world.stores(), [] { return ThemeLook::named("blue"); });
    bool on = false;
    const test::AllocationTrap trap;
    for (auto _ : state) {
        world.settings->setShowSoundControls(on);
        on = !on;
    }
    perRow(state, trap.count());
}
BENCHMARK(BM_EveryRowRebuilt)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
