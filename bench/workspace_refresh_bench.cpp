// What the Linux workspace's refresh costs on this machine's /proc and
// application folders: the steady refresh (every process known from the last
// one) against reading every process from scratch, as a first refresh does.
#include <benchmark/benchmark.h>

#include "platform/core/Clock.h"
#include "platform/workspace/linux/LinuxWorkspace.h"
#include "platform/workspace/linux/ProcessTable.h"

namespace {

using namespace tembrel;

void BM_SteadyRefresh(benchmark::State& state) {
    VirtualClock clock;
    LinuxWorkspace workspace(LinuxWorkspace::Options::fromEnvironment(), clock);
    workspace.refresh();
    for (auto _ : state) workspace.refresh();
    state.counters["processes"] = static_cast<double>(workspace.runningApplications().size());
}
BENCHMARK(BM_SteadyRefresh)->Unit(benchmark::kMicrosecond);

void BM_FirstRead(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        ProcessTable table;
        table.refresh();
        count = table.processes().size();
        benchmark::DoNotOptimize(table.processes().data());
    }
    state.counters["processes"] = static_cast<double>(count);
}
BENCHMARK(BM_FirstRead)->Unit(benchmark::kMicrosecond);

void BM_SteadyProcessTable(benchmark::State& state) {
    ProcessTable table;
    table.refresh();
    for (auto _ : state) table.refresh();
}
BENCHMARK(BM_SteadyProcessTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
