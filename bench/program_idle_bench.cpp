// What the running program costs while it waits in the tray with its window
// hidden: resident memory and CPU time over a quiet stretch, beside a minimal
// Qt Widgets program that shows one empty window, both on one private X server
// in the same run. The audio threads (the demo's simulated device I/O) are
// left out of the CPU figure: they do the audio work, not the waiting.
// Goals: resident memory at most 1.5 × the minimal program's, idle CPU at most
// 1 % of one core.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* minimalFlag = "--minimal-window";

// The reference: one empty window, then the event loop.
int runMinimalWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(500, 720);
    window.show();
    return QApplication::exec();
}


double residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

// CPU clock ticks used by the process's threads, leaving out the audio threads.
long long cpuTicks(pid_t pid) {
    long long ticks = 0;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "tembrel-audio") continue;
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        // Fields after the command name (which may hold spaces), from the closing parenthesis.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stoll(field);
            if (i == 15) {
                stime = std::stoll(field);
                break;
            }
        }
        ticks += utime + stime;
    }
    return ticks;
}

void BM_IdleInTheTray(benchmark::State& state) {
    std::optional<tembrel::test::XvfbServer> xvfb;
    try {
        xvfb.emplace();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("tembrel-idle-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "config" / "tembrel");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    std::ofstream(home / "config" / "tembrel" / "preferences.json")
        << R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar"})";
    const std::vector<std::string> environment = {
        "DISPLAY=" + xvfb->display(), "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_RUNTIME_DIR=" + (home / "runtime").string(), "PATH=/usr/bin:/bin"};
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path() / "tembrel";

    using tembrel::test::Child;
    Child tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height",
                "24"},
               environment, SIGTERM);
    Child tembrel({program.string(), "--demo"}, environment, SIGTERM);
    Child minimal({self.string(), minimalFlag}, environment, SIGTERM);
    // Both settle: started, icon docked, first frames drawn.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    const double quietSeconds = 10;
    double rss = 0, reference = 0, cpu = 0, referenceCpu = 0;
    for (auto _ : state) {
        const long long t0 = cpuTicks(tembrel.pid()), r0 = cpuTicks(minimal.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(quietSeconds));
        const long long t1 = cpuTicks(tembrel.pid()), r1 = cpuTicks(minimal.pid());
        const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
        cpu = 100.0 * static_cast<double>(t1 - t0) / hz / quietSeconds;
        referenceCpu = 100.0 * static_cast<double>(r1 - r0) / hz / quietSeconds;
        rss = residentKiB(tembrel.pid());
        reference = residentKiB(minimal.pid());
    }
    if (rss <= 0 || reference <= 0) {
        state.SkipWithError("a program did not keep running; nothing was measured");
        fs::remove_all(home);
        return;
    }
    state.counters["rss_MiB"] = rss / 1024;
    state.counters["minimal_rss_MiB"] = reference / 1024;
    state.counters["rss_ratio"] = reference > 0 ? rss / reference : 0;
    state.counters["idle_cpu_pct"] = cpu;
    state.counters["minimal_idle_cpu_pct"] = referenceCpu;
    fs::remove_all(home);
}
BENCHMARK(BM_IdleInTheTray)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], minimalFlag) == 0) return runMinimalWindow(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
