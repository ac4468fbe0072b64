// The cost of a tap on a real PipeWire graph beside PipeWire's own loopback
// doing the same routing, on a private daemon at quanta 1024 and 256, in one run.
//
// CPU: kStreams players, each tapped by the engine (capture stream, I/O block,
// playback stream to "speakers"); the CPU time of this process's threads over
// kSeconds. Then kStreams pw-loopback processes, each a virtual sink playing to
// "speakers" with one player on it; the CPU time of their threads over the same
// time. Both per tapped stream, in % of one core (from /proc/<pid>/task/*/schedstat).
//
// Latency: a player plays clicks; one recorder node records the player's own
// port on its left channel and the speakers' monitor on its right (manual links).
// The click's delay from left to right is measured with our tap and with the
// loopback in its place; added quanta = (ours - loopback) / quantum.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/PipeWireRig.h"

namespace {

using namespace tembrel;
using namespace tembrel::test;

constexpr int kStreams = 4;
constexpr double kSeconds = 4;

// Nanoseconds on a CPU of every thread of a process.
double cpuNanoseconds(const std::string& pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

// % of one core per stream used by the processes over kSeconds of wall time.
double cpuPercentPerStream(const std::vector<std::string>& pids) {
    auto sum = [&] {
        double ns = 0;
        for (const std::string& pid : pids) ns += cpuNanoseconds(pid);
        return ns;
    };
    const double before = sum();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    return (sum() - before) / (kSeconds * 1e9) * 100.0 / kStreams;
}

void writeClicks(const std::filesystem::path& path) {
    writeSineWav(path, 1, 0.0f, 30);  // silence, then a click every 0.25 s
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const float click = 0.9f;
    for (int frame = kRate / 8; frame < 30 * kRate; frame += kRate / 4) {
        file.seekp(44 + static_cast<std::streamoff>(frame) * 8);
        file.write(reinterpret_cast<const char*>(&click), 4);
        file.write(reinterpret_cast<const char*>(&click), 4);
    }
}

// Median delay in frames from a click on the left channel to the same click on the right.
double clickDelay(const PipeWireDaemon& daemon, const std::string& player) {
    const auto path = daemon.folder() / ("clicks-" + player + ".wav");
    ChildProcess recorder = daemon.spawn({"pw-record", "--target", "0", "-P",
                                          "{ node.name=bench-recorder node.autoconnect=false }", "--format", "f32",
                                          "--channels", "2", "--rate", "48000", path.string()});
    // The recorder's ports appear a moment after it starts; pw-link fails until then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string out = daemon.run({"pw-link", "-i"});
        if (out.find("bench-recorder:input_FR") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    daemon.run({"pw-link", player + ":output_FL", "bench-recorder:input_FL"});
    daemon.run({"pw-link", "speakers:monitor_FR", "bench-recorder:input_FR"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    recorder.stop(2);

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::size_t at = 12, start = 0;
    while (at + 8 <= bytes.size()) {
        std::uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            start = at + 8;
            break;
        }
        at += 8 + size + (size & 1);
    }
    std::vector<float> left, right;
    for (std::size_t i = start; start && i + 8 <= bytes.size(); i += 8) {
        float l, r;
        std::memcpy(&l, bytes.data() + i, 4);
        std::memcpy(&r, bytes.data() + i + 4, 4);
        left.push_back(l);
        right.push_back(r);
    }
    std::vector<double> delays;
    for (std::size_t i = 1; i < left.size(); ++i) {
        if (std::fabs(left[i]) < 0.5f || std::fabs(left[i - 1]) >= 0.5f) continue;
        for (std::size_t j = i; j < right.size() && j < i + kRate / 8; ++j) {
            if (std::fabs(right[j]) >= 0.5f) {
                delays.push_back(static_cast<double>(j - i));
                break;
            }
        }
    }
    if (delays.empty()) return -1;
    std::nth_element(delays.begin(), delays.begin() + static_cast<std::ptrdiff_t>(delays.size() / 2), delays.end());
    return delays[delays.size() / 2];
}

void BM_TapBesideLoopback(benchmark::State& state) {
    const int quantum = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        PipeWireRig rig(quantum);
        rig.make();
        const auto sine = rig.daemon->folder() / "sine.wav";
        writeSineWav(sine, 440, 0.2f, 60);

        // Ours.
        double ours = 0;
        {
            std::vector<ChildProcess> players;
            for (int i = 0; i < kStreams; ++i) {
                players.push_back(rig.play({"pw-play", sine.string()}, "player" + std::to_string(i)));
                if (!rig.tapped(players.back().pid())) state.SkipWithError("a player was not tapped");
            }
            ours = cpuPercentPerStream({std::to_string(::getpid())});
            rig.manager->stop();
        }

        // PipeWire's own loopback, one per player.
        double loopback = 0;
        std::vector<ChildProcess> loopbacks;
        {
            std::vector<std::string> pids;
            for (int i = 0; i < kStreams; ++i) {
                const std::string name = "lb" + std::to_string(i);
                loopbacks.push_back(rig.daemon->spawn(
                    {"pw-loopback", "--capture-props",
                     "{ media.class=Audio/Sink node.name=" + name + " audio.position=[ FL FR ] }",
                     "--playback-props", "{ target.object=speakers node.name=" + name + ".out }"}));
                pids.push_back(std::to_string(loopbacks.back().pid()));
            }
            rig.pumpUntil([&] { return rig.device("lb" + std::to_string(kStreams - 1)).has_value(); });
            std::vector<ChildProcess> players;
            for (int i = 0; i < kStreams; ++i)
                players.push_back(rig.daemon->spawn({"pw-play", "--target", "lb" + std::to_string(i), sine.string()}));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            loopback = cpuPercentPerStream(pids);
        }

        // Latency: the click through our tap, then through a loopback.
        const auto clicks = rig.daemon->folder() / "clicks.wav";
        writeClicks(clicks);
        double ourDelay = -1, loopbackDelay = -1;
        {
            ChildProcess player = rig.play({"pw-play", "-P", "{ node.name=click-tapped }", clicks.string()}, "clicks");
            rig.manager->start();
            if (!rig.tapped(player.pid())) state.SkipWithError("the click player was not tapped");
            ourDelay = clickDelay(*rig.daemon, "click-tapped");
            rig.manager->stop();
        }
        {
            ChildProcess player =
                rig.daemon->spawn({"pw-play", "--target", "lb0", "-P", "{ node.name=click-looped }", clicks.string()});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            loopbackDelay = clickDelay(*rig.daemon, "click-looped");
        }

        state.counters["ours_cpu_pct_per_stream"] = ours;
        state.counters["loopback_cpu_pct_per_stream"] = loopback;
        state.counters["cpu_ratio"] = loopback > 0 ? ours / loopback : 0;
        state.counters["ours_delay_frames"] = ourDelay;
        state.counters["loopback_delay_frames"] = loopbackDelay;
        state.counters["added_quanta"] = (ourDelay - loopbackDelay) / quantum;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
}

BENCHMARK(BM_TapBesideLoopback)->Arg(1024)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
