// Opening and closing the tray popover as the shell does: each opening builds
// a new popover window around a new popover content over the same stores,
// shows and paints it, and each closing hides it and lets it go. Reports the
// growth of resident memory over 1,000 cycles, after 50 cycles to warm up
// (fonts, styles and the stores' first lists). Goal: no growth that keeps
// rising with the number of cycles.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <fstream>

#include "MixerBenchWorld.h"
#include "app/appearance/ApplicationIcon.h"
#include "ui/root/MenuBarView.h"
#include "ui/shell/PopoverWindow.h"

namespace {

using namespace tembrel;

struct NoWindowIcon final : ApplicationIcon {
    bool hasImage(const std::string&) const override { return true; }
    void setIcon(const std::string&) override {}
};

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void runTurns() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PopoverOpenCloseCycles(benchmark::State& state) {
    bench::benchApplication();
    bench::MixerBenchWorld world(8, std::nullopt);
    auto icons = std::make_shared<AppIconManager>(*world.defaults, std::make_shared<NoWindowIcon>());
    auto appearance = std::make_shared<AppearanceStore>(*world.defaults);
    auto donation = std::make_shared<DonationStore>(*world.defaults);
    Published<AppDisplayMode> displayMode{AppDisplayMode::menuBar};

    auto cycle = [&] {
        RootViewInputs in;
        in.mixer = world.stores();
        in.iconManager = icons;
        in.appearanceStore = appearance;
        in.donationStore = donation;
        in.displayMode = {&displayMode, [&](AppDisplayMode m) { displayMode = m; }};
        in.openURL = [](const std::string&) {};
        MenuBarView::Options options;
        options.maxHeight = 640;
        auto* popover = new PopoverWindow(new MenuBarView(std::move(in), std::move(options)));
        popover->setPreferredContentSize(360, 560);
        popover->show(std::nullopt);
        runTurns();
        popover->close();
        popover->deleteLater();
        runTurns();
    };

    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) cycle();
        const double before = residentMegabytes();
        for (int i = 0; i < 1000; ++i) cycle();
        const double after = residentMegabytes();
        state.counters["rss_before_MB"] = before;
        state.counters["rss_growth_MB"] = after - before;
    }
}
BENCHMARK(PopoverOpenCloseCycles)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
