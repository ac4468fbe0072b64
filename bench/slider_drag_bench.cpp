// One drag of an application's volume slider: a press and 99 moves on the
// main thread, each reaching the tap manager (tap gain, row, stored
// preference) and the list's re-sync, with the preferences persisted to a
// file as in the program, and in memory for comparison. The frame budget for
// the whole drag is 16.7 ms.

#include <benchmark/benchmark.h>

#include <QMouseEvent>

#include "MixerBenchWorld.h"
#include "support/TemporaryDirectory.h"
#include "ui/common/TickedSlider.h"
#include "ui/mixer/AppListSection.h"
#include "ui/mixer/AppRowView.h"

namespace {

using namespace tembrel;

void send(QWidget& w, QEvent::Type type, double x) {
    const QPointF pos(x, 10);
    QMouseEvent e(type, pos, w.mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void drag(benchmark::State& state, bool persisted) {
    bench::benchApplication();
    test::TemporaryDirectory dir;
    bench::MixerBenchWorld world(10, persisted ? std::optional(dir.path()) : std::nullopt);
    AppListSection section(world.stores(), [] { return ThemeLook::named("blue"); });
    section.resize(420, 600);
    TickedSlider* slider = section.row(1000)->volumeSlider();
    slider->resize(210, 20);
    for (auto _ : state) {
        send(*slider, QEvent::MouseButtonPress, 10);
        for (int i = 1; i < 100; ++i) send(*slider, QEvent::MouseMove, 10 + i * 1.9);
        send(*slider, QEvent::MouseButtonRelease, 198);
    }
    state.counters["moves"] = 100;
}

void BM_SliderDrag100Moves_PersistedPreferences(benchmark::State& state) { drag(state, true); }
BENCHMARK(BM_SliderDrag100Moves_PersistedPreferences)->Unit(benchmark::kMillisecond);

void BM_SliderDrag100Moves_InMemoryPreferences(benchmark::State& state) { drag(state, false); }
BENCHMARK(BM_SliderDrag100Moves_InMemoryPreferences)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
