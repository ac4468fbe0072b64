// End to end on the simulated hardware in stepped mode, with the demo scenario:
// applications play sines, the manager taps them, and what the output devices
// play is compared with what the settings make of the input.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "demo/DemoScenario.h"
#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

// Pids of the demo scenario's music, helper and call processes; kRate is the rate the expected
// sines are rendered at.
constexpr std::int32_t kMusic = 2101;
constexpr std::int32_t kRenderer = 2203;
constexpr std::int32_t kCall = 2304;
constexpr double kRate = 48000;

// Searches a static copy of the demo applications linearly and throws out_of_range for an unknown
// pid.
const DemoApplication& demoApp(std::int32_t pid) {
    static const std::vector<DemoApplication> apps = DemoScenario::applications();
    for (const DemoApplication& app : apps)
        if (app.pid == pid) return app;
    throw std::out_of_range("no such demo application");
}

// One source of the expected mix: a demo application's sine at an overall gain.
struct Source {
    std::int32_t pid;
    double gain;
};

// Interleaved stereo, frames [start, start + frames) of the aggregates' timeline.
std::vector<double> expectedMix(const std::vector<Source>& sources, std::uint64_t start, std::size_t frames) {
    std::vector<double> mix(2 * frames, 0.0);
    for (const Source& s : sources) {
        const DemoApplication& app = demoApp(s.pid);
        std::vector<float> rendered(2 * frames, 0.0f);
        SimSignal::sine(app.frequency, app.level).addTo(rendered.data(), start, frames, kRate);
        for (std::size_t i = 0; i < rendered.size(); ++i) mix[i] += static_cast<double>(rendered[i]) * s.gain;
    }
    return mix;
}

// The lengths must match and the largest absolute difference must stay below 1e-6.
void expectSamples(const std::vector<float>& played, const std::vector<double>& expected) {
    ASSERT_EQ(played.size(), expected.size());
    double worst = 0;
    for (std::size_t i = 0; i < played.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<double>(played[i]) - expected[i]));
    EXPECT_LT(worst, 1e-6);
}

// The demo is installed when the fixture is built, before start creates the stores.
// clearPlayedAudio at the end of start makes recordings begin at frame 0, which the expected mixes
// assume.
class ProcessTapManagerEndToEnd : public ::testing::Test {
protected:
    test::VirtualTime vt;
    SimulatedAudioHardware hw{vt.loop, SimRunMode::stepped};
    SimulatedWorkspace ws{1};
    Preferences defaults;
    DemoHandles demo = DemoScenario::install(hw, ws);
    std::shared_ptr<OutputDeviceStore> devices;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<MasterVolumeStore> master;
    std::shared_ptr<ProcessTapManager> manager;
    std::uint32_t frames = 0;  // per cycle

    AudioObjectID speakers() const { return demo.devices.at(DemoScenario::speakersUID); }
    AudioObjectID headphones() const { return demo.devices.at(DemoScenario::headphonesUID); }

    void start() {
        devices = OutputDeviceStore::create(hw, defaults, vt.loop);
        vt.runUntilIdle();
        settings = std::make_unique<AppSettings>(defaults);
        master = MasterVolumeStore::create(devices, hw, defaults);
        manager = ProcessTapManager::create(master, devices, *settings, hw, ws, defaults, vt.loop);
        manager->start();
        frames = DemoScenario::devices()[0].bufferFrames;
        hw.clearPlayedAudio();
    }

    std::vector<float> lastCycle(AudioObjectID device) const { return hw.lastCycleAudio(device); }
};

TEST_F(ProcessTapManagerEndToEnd, DevicePlaysInputTimesGainTimesMaster) {
    start();
    ASSERT_EQ(manager->taps().size(), 3u);
    std::vector<std::string> names;
    for (const AudioProcess& row : manager->processes().value()) names.push_back(row.name);
    // Three taps, rows sorted by name; the helper's row takes its application's name.
    EXPECT_EQ(names, (std::vector<std::string>{"Music", "Video Call", "Web Browser"}));  // the helper shows its app

    // The expected gains trace to 0.5 × 0.8 = 0.4 for music, 1.5 × 0.8 = 1.2 for the helper and
    // 0.8 for the call.
    manager->setVolume(kMusic, 0.5f);
    manager->setVolume(kRenderer, 1.5f);
    master->setGain(0.8f);
    hw.step(20);
    const std::vector<double> expected =
        expectedMix({{kMusic, 0.5 * 0.8}, {kRenderer, 1.5 * 0.8}, {kCall, 0.8}}, 0, 20 * frames);
    expectSamples(hw.playedAudio(speakers()), expected);

    // With the software output muted nothing is heard: the tapped processes' own output is silent.
    master->setIsMuted(true);
    hw.step(3);
    const std::vector<float> silent = lastCycle(speakers());
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0.0f; }));

    // Untapped, they are heard directly again.
    manager->stop();
    hw.step(1);
    const std::vector<float> direct = lastCycle(speakers());
    const std::uint64_t played = hw.cyclesPlayed(speakers());
    expectSamples(direct, expectedMix({{kMusic, 1}, {kRenderer, 1}, {kCall, 1}}, (played - 1) * frames, frames));
}

TEST_F(ProcessTapManagerEndToEnd, ApplicationOutputDeviceMovesItsAudio) {
    start();
    // Routing music to the headphones keeps three taps: the headphones play only music, and the
    // speakers play the other two.
    manager->setOutputDevice(DemoScenario::headphonesUID, kMusic);
    EXPECT_EQ(manager->taps().size(), 3u);
    hw.step(10);
    expectSamples(hw.playedAudio(headphones()), expectedMix({{kMusic, 1}}, 0, 10 * frames));
    expectSamples(hw.playedAudio(speakers()), expectedMix({{kRenderer, 1}, {kCall, 1}}, 0, 10 * frames));
}

TEST_F(ProcessTapManagerEndToEnd, CallDucksTheOthersAndReleasesAfterQuiet) {
    // Auto-duck is enabled on defaults before start, so the AppSettings built in start reads it;
    // the duck level 0.3 is set afterwards.
    AppSettings(defaults).setAutoDuckEnabled(true);
    start();
    settings->setDuckLevel(0.3f);
    std::uint64_t cycles = 0;
    // Five cycles are played per duck tick.
    auto stepAndTick = [&] {
        hw.step(5);
        cycles += 5;
        vt.advance(ProcessTapManager::duckInterval);
    };
    auto expectLastCycle = [&](double duck) {
        hw.step(200);  // the ramp settles: 0.85^200 is far below float precision
        cycles += 200;
        expectSamples(lastCycle(speakers()),
                      expectedMix({{kMusic, duck}, {kRenderer, duck}, {kCall, 1}}, (cycles - 1) * frames, frames));
    };

    stepAndTick();
    const TimePoint heardAt = vt.clock.now();
    EXPECT_EQ(manager->taps().at(kMusic).control->duckTarget.load(), 0.3f);
    expectLastCycle(0.3);

    stepAndTick();  // still heard
    const TimePoint lastHeard = vt.clock.now();
    EXPECT_GT(lastHeard, heardAt);
    hw.setProcessPlaying(demo.processes.at(kCall), false);
    // Ticks until music's duck target returns to 1, capped at 2 s after the call was last heard.
    // The release must come between 1.5 and 1.7 s of quiet.
    while (manager->taps().at(kMusic).control->duckTarget.load() != 1.0f) {
        ASSERT_LT(vt.clock.now() - lastHeard, seconds(2.0));
        stepAndTick();
    }
    const double quiet = toSeconds(vt.clock.now() - lastHeard);
    EXPECT_GE(quiet, 1.5);
    EXPECT_LT(quiet, 1.7 + 1e-9);
    EXPECT_EQ(manager->taps().size(), 3u);  // the quiet call stays tapped
    hw.step(200);
    cycles += 200;
    expectSamples(lastCycle(speakers()),
                  expectedMix({{kMusic, 1}, {kRenderer, 1}}, (cycles - 1) * frames, frames));
}

// The tone control on a steady sine, measured as RMS once the filters have settled.
TEST_F(ProcessTapManagerEndToEnd, ToneControlChangesTheLevelAsDesigned) {
    struct Case {
        const char* what;
        AppEQ eq;
        double frequency;
        double expectedDB;
    };
    const Case cases[] = {
        {"bass +6 dB at 30 Hz", {6, 0, 0}, 30, 5.98},
        {"bass +6 dB at 120 Hz", {6, 0, 0}, 120, 3.0},
        {"treble -6 dB at 20 kHz", {0, -6, 0}, 20000, -6.0},
        {"voice +3 dB at 2.5 kHz", {0, 0, 3}, 2500, 3.0},
    };
    hw.setProcessPlaying(demo.processes.at(kRenderer), false);
    hw.setProcessPlaying(demo.processes.at(kCall), false);
    start();
    ASSERT_EQ(manager->taps().size(), 1u);
    constexpr float level = 0.1f;
    constexpr std::size_t window = 48000;  // a whole number of periods of every test frequency
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hw.setProcessSignal(demo.processes.at(kMusic), SimSignal::sine(c.frequency, level));
        manager->setEQ(kMusic, c.eq.bass, c.eq.treble, c.eq.voice);
        hw.clearPlayedAudio();
        hw.step(2 * window / frames + 2);
        const std::vector<float> played = hw.playedAudio(speakers());
        ASSERT_GE(played.size(), 4 * window);
        double sum = 0;
        for (std::size_t f = played.size() / 2 - window; f < played.size() / 2; ++f)
            sum += static_cast<double>(played[2 * f]) * static_cast<double>(played[2 * f]);
        const double rms = std::sqrt(sum / window);
        const double db = 20 * std::log10(rms / (static_cast<double>(level) / std::numbers::sqrt2));
        EXPECT_NEAR(db, c.expectedDB, 0.1);
        manager->setEQ(kMusic, 0, 0, 0);
    }
}

}  // namespace
}  // namespace tembrel
