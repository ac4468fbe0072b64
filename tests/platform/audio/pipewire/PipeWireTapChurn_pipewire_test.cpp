// Taps under churn: streams that come and go (PipeWire reuses their ids) and taps rebuilt all at once.
#include <gtest/gtest.h>

// libpipewire's macros and SPA's headers use C casts and partial initializers.
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <complex>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>

#include "support/PipeWireRig.h"
#include "support/Sanitizers.h"
#include "support/TextFiles.h"

namespace tembrel::test {
namespace {

// A player that drops its stream on SIGUSR1 and opens a new one on SIGUSR2, or does both
// at once on SIGHUP, in the same process, and appends the node id of each stream it opens
// to a file. It is this test binary run again (see the disabled test at the end).
struct ReopeningPlayer {
    ChildProcess process;
    std::filesystem::path nodes;

    std::vector<std::string> nodeIDs() const {
        std::vector<std::string> ids;
        std::istringstream in(readText(nodes));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) ids.push_back(line);
        return ids;
    }
};

ReopeningPlayer startReopeningPlayer(PipeWireRig& rig, const std::string& name, int frequency) {
    ReopeningPlayer player;
    player.nodes = rig.daemon->folder() / (name + "-nodes.txt");
    std::vector<std::string> env = rig.daemon->environment();
    env.push_back("TEMBREL_TEST_NODES=" + player.nodes.string());
    env.push_back("TEMBREL_TEST_NAME=" + name);
    env.push_back("TEMBREL_TEST_FREQUENCY=" + std::to_string(frequency));
    player.process = ChildProcess({std::filesystem::read_symlink("/proc/self/exe").string(),
                                   "--gtest_filter=PipeWireReopeningPlayer.DISABLED_DropsAndReopensOnSignals",
                                   "--gtest_also_run_disabled_tests"},
                                  env);
    rig.ws.addRunningApplication(
        RunningApplication{player.process.pid(), name, "org.example." + name, std::nullopt});
    return player;
}

constexpr std::size_t kWindow = kRate / 100;

// The amplitude of the sine at the frequency in each 10 ms window of the samples.
std::vector<double> amplitudes(const std::vector<float>& samples, int frequency) {
    std::vector<double> result;
    const double step = -2.0 * M_PI * frequency / kRate;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        std::complex<double> sum = 0;
        for (std::size_t n = 0; n < kWindow; ++n)
            sum += static_cast<double>(samples[at + n]) * std::polar(1.0, step * static_cast<double>(n));
        result.push_back(2.0 * std::abs(sum) / kWindow);
    }
    return result;
}

// Whether fresh audio from the sink soon holds each frequency at its amplitude (within
// 2 %; 0: below 1 % of the players' amplitude), in the median of 10 ms windows over 0.2 s.
::testing::AssertionResult holds(const MonitorRecorder& recorder, const std::map<int, double>& expected) {
    std::string last;
    const std::size_t end = recorder.frames() + static_cast<std::size_t>(5 * kRate);
    for (std::size_t from = recorder.frames(); from < end; from += kRate / 10) {
        const std::vector<float> samples = recorder.leftChannel(from, kRate / 5);
        bool all = true;
        last.clear();
        for (const auto& [frequency, amplitude] : expected) {
            std::vector<double> a = amplitudes(samples, frequency);
            if (a.empty()) return ::testing::AssertionFailure() << "no audio";
            std::nth_element(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(a.size() / 2), a.end());
            const double median = a[a.size() / 2];
            last += std::to_string(frequency) + " Hz at " + std::to_string(median) + " ";
            const double tolerance = std::max(amplitude * 0.02, 0.01 * static_cast<double>(kAmplitude));
            all = all && std::fabs(median - amplitude) <= tolerance;
        }
        if (all) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << last;
}

// Lines of a pw-metadata monitor's output that set or clear a stream's target.
std::size_t targetWrites(const std::filesystem::path& log) {
    const std::string text = readText(log);
    std::size_t count = 0;
    for (std::size_t at = text.find("key:'target."); at != std::string::npos; at = text.find("key:'target.", at + 1))
        ++count;
    return count;
}

// B drops its stream, A drops its stream, B opens a new one: PipeWire hands B's new
// node the id A's old one had (the last freed is the first reused).
TEST(PipeWireTapChurn, AStreamThatGetsAnotherTappedStreamsOldIdStaysInItsOwnTap) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    // Told apart by their sines: A at 500 Hz, B at 700 Hz.
    ReopeningPlayer a = startReopeningPlayer(rig, "alpha", 500);
    ReopeningPlayer b = startReopeningPlayer(rig, "beta", 700);
    const double full = static_cast<double>(kAmplitude);
    const std::map<int, double> onSpeakers = {{500, full * 0.5}, {700, 0}};
    const std::map<int, double> onHeadphones = {{500, 0}, {700, full}};
    ASSERT_TRUE(rig.tapped(a.process.pid()));
    ASSERT_TRUE(rig.tapped(b.process.pid()));
    rig.manager->setVolume(a.process.pid(), 0.5f);
    rig.manager->setOutputDevice(std::string("headphones"), b.process.pid());
    ASSERT_TRUE(rig.tapped(b.process.pid()));
    ASSERT_TRUE(holds(speakers, onSpeakers));
    ASSERT_TRUE(holds(headphones, onHeadphones));
    ASSERT_EQ(a.nodeIDs().size(), 1u);

    const auto dropped = [&](const ReopeningPlayer& p) {
        return rig.pumpUntil([&] { return !rig.isPlaying(p.process.pid()); });
    };
    const auto opened = [&](const ReopeningPlayer& p, std::size_t count) {
        return rig.pumpUntil([&] { return p.nodeIDs().size() == count && rig.isPlaying(p.process.pid()); });
    };
    b.process.signal(SIGUSR1);
    ASSERT_TRUE(dropped(b));
    a.process.signal(SIGUSR1);
    ASSERT_TRUE(dropped(a));
    b.process.signal(SIGUSR2);
    ASSERT_TRUE(opened(b, 2));
    ASSERT_EQ(b.nodeIDs().back(), a.nodeIDs().front()) << "the id was not reused; the case did not happen";
    a.process.signal(SIGUSR2);
    ASSERT_TRUE(opened(a, 2));

    // Each at its level on its own sink, and only there.
    EXPECT_TRUE(holds(speakers, onSpeakers));
    EXPECT_TRUE(holds(headphones, onHeadphones));

    // Settled: the targets are left alone.
    const auto log = rig.daemon->folder() / "metadata-writes.txt";
    ChildProcess monitor = rig.daemon->spawn({"pw-metadata", "-m"}, log);
    ASSERT_TRUE(waitInFolder(rig.daemon->folder(),
                             [&] { return readText(log).find("default.audio.sink") != std::string::npos; }));
    const std::size_t before = targetWrites(log);
    const char* soak = std::getenv("TEMBREL_TEST_SOAK_SECONDS");
    const int seconds = soak ? std::max(2, std::atoi(soak)) : 2;
    rig.pumpUntil([] { return false; }, std::chrono::seconds(seconds));
    const std::size_t writes = targetWrites(log) - before;
    std::cout << "target writes in " << seconds << " s after settling: " << writes << "\n";
    EXPECT_LT(writes * 2 / static_cast<std::size_t>(seconds), 10u);
    EXPECT_TRUE(holds(speakers, onSpeakers));
    EXPECT_TRUE(holds(headphones, onHeadphones));
}

// One application of the rebuild test: its sine's frequency (a multiple of 100 Hz, so
// that a 10 ms window holds whole periods of every one and they part cleanly) and settings.
struct Tapped {
    int frequency;
    float volume;
    bool muted;
    const char* sink;
};

// The longest run of windows, in seconds, in which the sine is louder than expected.
double longestExposure(const std::vector<double>& amplitudesOfOne, double expected) {
    const double limit = expected + 0.1 * static_cast<double>(kAmplitude);
    std::size_t run = 0, longest = 0;
    for (double a : amplitudesOfOne) {
        run = a > limit ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest * kWindow) / kRate;
}

// How long an audible application may be silent while its tap is replaced. Under
// ThreadSanitizer a new tap's first link now and then stalls the program's real-time thread,
// and every application is silent together for up to 0.6 s (measured): a bound of its own.
constexpr double kSilenceBound = kSanitized ? 1.0 : 0.3;

// The share of windows in which the sine is louder than expected.
double exposedShare(const std::vector<double>& amplitudesOfOne, double expected) {
    if (amplitudesOfOne.empty()) return 0;
    const double limit = expected + 0.1 * static_cast<double>(kAmplitude);
    const auto louder =
        std::count_if(amplitudesOfOne.begin(), amplitudesOfOne.end(), [&](double a) { return a > limit; });
    return static_cast<double>(louder) / static_cast<double>(amplitudesOfOne.size());
}

// The longest run of windows, in seconds, in which a sine that should be heard is not
// (below its level by more than 10 % of the players' amplitude).
double longestSilence(const std::vector<double>& amplitudesOfOne, double expected, double* start = nullptr) {
    if (expected <= 0) return 0;
    const double limit = expected - 0.1 * static_cast<double>(kAmplitude);
    std::size_t run = 0, longest = 0, end = 0;
    for (std::size_t i = 0; i < amplitudesOfOne.size(); ++i) {
        run = amplitudesOfOne[i] < limit ? run + 1 : 0;
        if (run > longest) longest = run, end = i + 1;
    }
    if (start) *start = static_cast<double>((end - longest) * kWindow) / kRate;
    return static_cast<double>(longest * kWindow) / kRate;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// What makes the taps rebuild, as the program meets it: the engine asked directly, a
// sink loaded and unloaded again, a Bluetooth device plugged in and out 0.7 s later
// (two rebuilds in a row, through the delegate's device-set pipeline).
enum class Trigger { rebuild, sinkLoadUnload, bluetoothPlugUnplug };

struct TriggerCase {
    const char* name;
    Trigger trigger;
    int rounds;
};

void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.name; }

class PipeWireRebuildTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(PipeWireRebuildTest, NoApplicationIsSilentOrAboveItsLevelForLongWhileAllTapsAreRebuilt) {
    const std::vector<Tapped> apps = {
        {300, 1.0f, true, "speakers"},   {500, 0.5f, false, "speakers"},  {700, 1.0f, false, "speakers"},
        {900, 1.0f, true, "speakers"},   {1100, 0.5f, false, "speakers"}, {1300, 1.0f, false, "headphones"},
        {1500, 0.5f, false, "headphones"}, {1700, 1.0f, true, "headphones"},
    };
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    // A device that comes and goes moves nobody here: only the rebuilds count.
    rig.devices->setAutoSwitchToBluetooth(false);
    RebuildOnChange delegate(rig);
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    std::vector<ChildProcess> players;
    for (const Tapped& app : apps) {
        const std::string name = "app" + std::to_string(app.frequency);
        const auto file = rig.daemon->folder() / (name + ".wav");
        writeSineWav(file, app.frequency, kAmplitude, 60);
        players.push_back(rig.play({"pw-play", file.string()}, name));
    }
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const std::int32_t pid = players[i].pid();
        ASSERT_TRUE(rig.tapped(pid));
        rig.manager->setVolume(pid, apps[i].volume);
        if (apps[i].muted) rig.manager->setMuted(true, pid);
        if (std::string(apps[i].sink) != "speakers") {
            rig.manager->setOutputDevice(std::string(apps[i].sink), pid);
            ASSERT_TRUE(rig.tapped(pid));
        }
    }
    rig.manager->start();
    // Every application tapped and playing: the state a rebuild starts from.
    const auto allTapped = [&] {
        for (const ChildProcess& p : players)
            if (!rig.manager->taps().contains(p.pid()) || !rig.isPlaying(p.pid())) return false;
        return true;
    };

    // Each frequency at its level on each sink.
    std::map<int, double> onSpeakers, onHeadphones;
    for (const Tapped& app : apps) {
        const double level = app.muted ? 0 : static_cast<double>(kAmplitude * app.volume);
        const bool toSpeakers = std::string(app.sink) == "speakers";
        onSpeakers[app.frequency] = toSpeakers ? level : 0;
        onHeadphones[app.frequency] = toSpeakers ? 0 : level;
    }

    const auto waitFor = [&](double seconds) {
        rig.pumpUntil([] { return false; }, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    };
    const auto trigger = [&] {
        switch (GetParam().trigger) {
            case Trigger::rebuild:
                rig.manager->rebuildAllTaps();
                break;
            case Trigger::sinkLoadUnload:
            case Trigger::bluetoothPlugUnplug: {
                const bool bluetooth = GetParam().trigger == Trigger::bluetoothPlugUnplug;
                // Never the default: the applications stay where they are.
                const std::string props = bluetooth ? "priority.session=1 device.api=bluez5 device.bus=bluetooth"
                                                    : "priority.session=1";
                const std::vector<std::string> load = {"pactl", "load-module", "module-null-sink", "sink_name=extra",
                                                       "sink_properties=" + props};
                const std::string module = rig.daemon->run(load);
                const int before = delegate.rebuilds;
                EXPECT_TRUE(rig.pumpUntil([&] { return rig.devices->isDeviceAvailable("extra"); }));
                // Bluetooth: gone again 0.7 s later; a sink: once its rebuild is done.
                if (bluetooth) waitFor(0.7);
                else rig.pumpUntil([&] { return delegate.rebuilds > before; });
                rig.daemon->run({"pactl", "unload-module", module.substr(0, module.find('\n'))});
                EXPECT_TRUE(rig.pumpUntil([&] { return !rig.devices->isDeviceAvailable("extra"); }));
                EXPECT_TRUE(rig.pumpUntil([&] { return delegate.rebuilds >= before + 2; }));
                break;
            }
        }
    };

    double worstExposure = 0;
    std::map<int, double> silence;  // the worst of each application
    for (int round = 0; round < GetParam().rounds; ++round) {
        ASSERT_TRUE(rig.pumpUntil(allTapped));
        ASSERT_TRUE(holds(speakers, onSpeakers));
        ASSERT_TRUE(holds(headphones, onHeadphones));
        const std::size_t fromSpeakers = speakers.frames();
        const std::size_t fromHeadphones = headphones.frames();
        trigger();
        ASSERT_TRUE(rig.pumpUntil(allTapped));
        waitFor(1.5);
        const std::vector<float> playedOnSpeakers =
            speakers.leftChannel(fromSpeakers, speakers.frames() - fromSpeakers);
        const std::vector<float> playedOnHeadphones =
            headphones.leftChannel(fromHeadphones, headphones.frames() - fromHeadphones);
        double worstHere = 0;
        std::vector<double> silentHere;
        for (const Tapped& app : apps) {
            const std::vector<double> s = amplitudes(playedOnSpeakers, app.frequency);
            const std::vector<double> h = amplitudes(playedOnHeadphones, app.frequency);
            const double exposure = std::max(longestExposure(s, onSpeakers[app.frequency]),
                                             longestExposure(h, onHeadphones[app.frequency]));
            double startS = 0, startH = 0;
            const double silentS = longestSilence(s, onSpeakers[app.frequency], &startS);
            const double silentH = longestSilence(h, onHeadphones[app.frequency], &startH);
            const double silent = std::max(silentS, silentH);
            if (silent > 0.05)
                std::cout << "  " << app.frequency << " Hz silent " << silent << " s from "
                          << (silentS >= silentH ? startS : startH) << " s\n";
            worstHere = std::max(worstHere, exposure);
            if (!app.muted) {
                silentHere.push_back(silent);
                silence[app.frequency] = std::max(silence[app.frequency], silent);
            }
            EXPECT_LE(exposure, 0.3) << "round " << round << ", the " << app.frequency << " Hz application";
            EXPECT_LE(silent, kSilenceBound) << "round " << round << ", the " << app.frequency << " Hz application";
        }
        std::cout << GetParam().name << " round " << round << ": longest exposure " << worstHere
                  << " s; silence median " << median(silentHere) << " s, worst "
                  << *std::max_element(silentHere.begin(), silentHere.end()) << " s\n";
        worstExposure = std::max(worstExposure, worstHere);
    }
    std::vector<double> worstSilences;
    for (const auto& [frequency, s] : silence) worstSilences.push_back(s);
    std::cout << GetParam().name << ": worst exposure " << worstExposure << " s; per application worst silence median "
              << median(worstSilences) << " s, worst " << *std::max_element(worstSilences.begin(), worstSilences.end())
              << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Triggers, PipeWireRebuildTest,
                         ::testing::Values(TriggerCase{"rebuild", Trigger::rebuild, 6},
                                           TriggerCase{"sinkLoadUnload", Trigger::sinkLoadUnload, 2},
                                           TriggerCase{"bluetoothPlugUnplug", Trigger::bluetoothPlugUnplug, 2}),
                         [](const auto& param) { return std::string(param.param.name); });

// The chosen Bluetooth device unplugged with a dozen applications playing on it: they
// go to the speakers at once; the rebuild for the changed set of devices moves their taps
// there, and the revert of the choice to Auto that follows a moment later finds them
// there already. No application is silent for long over both.
TEST(PipeWireRebuild, UnpluggingTheChosenBluetoothDeviceSilencesNoApplicationForLong) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    rig.devices->setAutoSwitchToBluetooth(false);  // chosen below, as the user does
    DelegatePipelines delegate(rig);
    const std::string module = rig.daemon->run(
        {"pactl", "load-module", "module-null-sink", "sink_name=extra",
         "sink_properties=priority.session=1 device.api=bluez5 device.bus=bluetooth"});
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.devices->isDeviceAvailable("extra"); }));
    rig.devices->setSelectedDeviceUID(std::string("extra"));

    std::map<int, double> levels;  // every application audible, at 1.0 or 0.5
    std::vector<ChildProcess> players;
    for (int frequency = 300; frequency <= 2500; frequency += 200) {
        const std::string name = "app" + std::to_string(frequency);
        const auto file = rig.daemon->folder() / (name + ".wav");
        writeSineWav(file, frequency, kAmplitude, 60);
        players.push_back(rig.play({"pw-play", file.string()}, name));
        const float volume = players.size() % 2 ? 1.0f : 0.5f;
        levels[frequency] = static_cast<double>(kAmplitude * volume);
        ASSERT_TRUE(rig.tapped(players.back().pid()));
        rig.manager->setVolume(players.back().pid(), volume);
    }
    rig.manager->start();
    const auto allTappedOn = [&](const std::string& uid) {
        for (const ChildProcess& p : players) {
            auto tap = rig.manager->taps().find(p.pid());
            if (tap == rig.manager->taps().end() || tap->second.deviceUID != uid || !rig.isPlaying(p.pid()))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(rig.pumpUntil([&] { return allTappedOn("extra"); }));
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ASSERT_TRUE(holds(speakers, {{levels.begin()->first, 0}}));

    const int rebuildsBefore = delegate.changes.rebuilds + *delegate.selectionRebuilds;
    const std::size_t from = speakers.frames();
    rig.daemon->run({"pactl", "unload-module", module.substr(0, module.find('\n'))});
    // The set's rebuild, then the revert to Auto at the next list, then its 0.3 s.
    ASSERT_TRUE(rig.pumpUntil([&] { return !rig.devices->selectedDeviceUID().value(); }, std::chrono::seconds(15)));
    rig.pumpUntil([] { return false; }, std::chrono::seconds(2));
    ASSERT_TRUE(rig.pumpUntil([&] { return allTappedOn("speakers"); }));
    rig.pumpUntil([] { return false; }, std::chrono::milliseconds(500));

    const std::vector<float> played = speakers.leftChannel(from, speakers.frames() - from);
    const int rebuilds = delegate.changes.rebuilds + *delegate.selectionRebuilds - rebuildsBefore;
    std::vector<double> silences;
    for (const auto& [frequency, level] : levels) {
        std::vector<double> a = amplitudes(played, frequency);
        // From when it is first heard there: the recorder may have been behind at the unplug.
        const double limit = level - 0.1 * static_cast<double>(kAmplitude);
        const auto heard = std::find_if(a.begin(), a.end(), [&](double v) { return v >= limit; });
        ASSERT_NE(heard, a.end()) << frequency << " Hz never heard on the speakers";
        const double late = static_cast<double>((heard - a.begin()) * static_cast<std::ptrdiff_t>(kWindow)) / kRate;
        a.erase(a.begin(), heard);
        double start = 0;
        const double silent = longestSilence(a, level, &start);
        silences.push_back(silent);
        std::cout << "  " << frequency << " Hz heard " << late << " s after the unplug, silent " << silent
                  << " s from " << start << " s\n";
        EXPECT_LE(silent, kSilenceBound) << "the " << frequency << " Hz application";
    }
    std::cout << "chosen Bluetooth unplugged: " << rebuilds << " rebuild(s); silence median " << median(silences)
              << " s, worst " << *std::max_element(silences.begin(), silences.end()) << " s\n";
    EXPECT_EQ(rebuilds, 1);
}

// New streams, one after another, of two muted applications whose device is the headphones (a
// native client that drops and reopens its stream, a Pulse client that plays one short sound
// after another), beside another tapped application that does the same: each new stream goes
// into its tap as it appears, and none is heard, on either sink, for longer than that move.
TEST(PipeWireTapChurn, NewStreamsOfMutedApplicationsOnTheirOwnDeviceAreNeverHeard) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    rig.manager->start();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    ReopeningPlayer native = startReopeningPlayer(rig, "native", 500);
    ReopeningPlayer other = startReopeningPlayer(rig, "other", 700);
    ChildProcess pulse = rig.startReplayingPlayer("pulse", 900, 0.3);
    ASSERT_TRUE(rig.tapped(native.process.pid()));
    ASSERT_TRUE(rig.tapped(other.process.pid()));
    ASSERT_TRUE(rig.tapped(pulse.pid()));
    rig.manager->setVolume(other.process.pid(), 0.5f);
    for (std::int32_t pid : {native.process.pid(), pulse.pid()}) {
        rig.manager->setMuted(true, pid);
        rig.manager->setOutputDevice(std::string("headphones"), pid);
        ASSERT_TRUE(rig.tapped(pid));
    }
    ASSERT_TRUE(holds(headphones, {{500, 0}, {900, 0}}));

    // About four new streams a second of each muted application, two of the other one.
    const std::size_t fromSpeakers = speakers.frames(), fromHeadphones = headphones.frames();
    const std::size_t soundsBefore = rig.starts("pulse");
    for (int cycle = 0; cycle < 32; ++cycle) {
        const std::size_t opened = native.nodeIDs().size();
        native.process.signal(SIGHUP);
        if (cycle % 2) other.process.signal(SIGHUP);
        ASSERT_TRUE(rig.pumpUntil([&] { return native.nodeIDs().size() > opened; }));
        rig.pumpUntil([] { return false; }, std::chrono::milliseconds(150 + 20 * (cycle % 5)));
    }
    rig.pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    const std::vector<float> onSpeakers = speakers.leftChannel(fromSpeakers, speakers.frames() - fromSpeakers);
    const std::vector<float> onHeadphones =
        headphones.leftChannel(fromHeadphones, headphones.frames() - fromHeadphones);
    // Every sound ended and the next one began: none waited in its tap unanswered.
    EXPECT_GE(rig.starts("pulse") - soundsBefore, 10u);
    for (const auto& [frequency, level] : {std::pair{500, 0.0}, std::pair{900, 0.0}, std::pair{700, 0.5}}) {
        const std::vector<double> s = amplitudes(onSpeakers, frequency), h = amplitudes(onHeadphones, frequency);
        const double speakersExposure = longestExposure(s, level * static_cast<double>(kAmplitude));
        const double headphonesExposure = longestExposure(h, 0);
        const double share = std::max(exposedShare(s, level * static_cast<double>(kAmplitude)), exposedShare(h, 0));
        std::cout << frequency << " Hz: longest heard above its level " << speakersExposure << " s on the speakers, "
                  << headphonesExposure << " s on the headphones; heard in " << 100 * share << " % of the churn\n";
        // Left out of its tap, an application is heard all through the churn (75-86 %).
        EXPECT_LE(share, 0.1) << frequency << " Hz";
        // A sanitizer build's PipeWire thread, short of CPU on a loaded machine, hears of a new
        // stream up to half a second late (measured under ThreadSanitizer): how long one is
        // heard is judged in the optimised build only.
        if (!kSanitized) {
            EXPECT_LE(speakersExposure, 0.11) << frequency << " Hz on the speakers";
            EXPECT_LE(headphonesExposure, 0.11) << frequency << " Hz on the headphones";
        }
    }
}

// Run only by the tests above, in a process of its own.
struct Reopening {
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    double phase = 0;
    double frequency = 440;
    std::string name;
    std::string nodes;
    bool reported = false;

    static void onProcess(void* data) {
        auto* self = static_cast<Reopening*>(data);
        pw_buffer* b = pw_stream_dequeue_buffer(self->stream);
        if (!b) return;
        spa_data& d = b->buffer->datas[0];
        auto* samples = static_cast<float*>(d.data);
        if (!samples) return;
        std::uint32_t frames = d.maxsize / 8;
        if (b->requested > 0) frames = std::min<std::uint32_t>(frames, static_cast<std::uint32_t>(b->requested));
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float v = kAmplitude * static_cast<float>(std::sin(self->phase));
            self->phase += 2.0 * M_PI * self->frequency / kRate;
            samples[2 * i] = samples[2 * i + 1] = v;
        }
        d.chunk->offset = 0;
        d.chunk->stride = 8;
        d.chunk->size = frames * 8;
        pw_stream_queue_buffer(self->stream, b);
    }
    static void onState(void* data, pw_stream_state, pw_stream_state state, const char*) {
        auto* self = static_cast<Reopening*>(data);
        if (self->reported || (state != PW_STREAM_STATE_PAUSED && state != PW_STREAM_STATE_STREAMING)) return;
        self->reported = true;
        std::ofstream(self->nodes, std::ios::app) << pw_stream_get_node_id(self->stream) << "\n";
    }
    static void onDrop(void* data, int) {
        auto* self = static_cast<Reopening*>(data);
        if (!self->stream) return;
        pw_stream_destroy(self->stream);
        self->stream = nullptr;
    }
    static void onOpen(void* data, int) {
        auto* self = static_cast<Reopening*>(data);
        if (!self->stream) self->open();
    }
    static void onReopen(void* data, int signal) {
        onDrop(data, signal);
        onOpen(data, signal);
    }

    void open() {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = &Reopening::onState;
            e.process = &Reopening::onProcess;
            return e;
        }();
        reported = false;
        stream = pw_stream_new_simple(pw_main_loop_get_loop(loop), name.c_str(),
                                      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                        PW_KEY_MEDIA_ROLE, "Music", PW_KEY_NODE_NAME, name.c_str(),
                                                        nullptr),
                                      &events, this);
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.channels = 2;
        info.rate = kRate;
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
        const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                       PW_STREAM_FLAG_RT_PROCESS),
                          params, 1);
    }
};

TEST(PipeWireReopeningPlayer, DISABLED_DropsAndReopensOnSignals) {
    const char* nodes = std::getenv("TEMBREL_TEST_NODES");
    const char* name = std::getenv("TEMBREL_TEST_NAME");
    const char* frequency = std::getenv("TEMBREL_TEST_FREQUENCY");
    ASSERT_TRUE(nodes && name && frequency);
    // Blocked in every thread (they inherit the mask): the main loop takes them from a signalfd.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    pw_init(nullptr, nullptr);
    Reopening player;
    player.name = name;
    player.nodes = nodes;
    player.frequency = std::atof(frequency);
    player.loop = pw_main_loop_new(nullptr);
    player.open();
    pw_loop_add_signal(pw_main_loop_get_loop(player.loop), SIGUSR1, &Reopening::onDrop, &player);
    pw_loop_add_signal(pw_main_loop_get_loop(player.loop), SIGUSR2, &Reopening::onOpen, &player);
    pw_loop_add_signal(pw_main_loop_get_loop(player.loop), SIGHUP, &Reopening::onReopen, &player);
    pw_main_loop_run(player.loop);
}

}  // namespace
}  // namespace tembrel::test
