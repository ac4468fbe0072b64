// Real players tapped by the engine: levels, tone, devices and what is left after the taps go.
#include <gtest/gtest.h>

#include "support/PipeWireRig.h"

namespace tembrel::test {
namespace {

struct Player {
    std::string name;
    std::vector<std::string> argv;  // the file is appended
};

void PrintTo(const Player& player, std::ostream* out) { *out << player.name; }

// PipeWire's own player, and a pulse client through pipewire-pulse.
std::vector<Player> players() {
    return {{"pwplay", {"pw-play"}}, {"paplay", {"paplay"}}};
}

// The level of the first three successive 0.2 s windows that agree within 0.5 %
// and pass the check; 0 when none do within 6 s. A recorder running late on a busy
// machine still writes audio from before a change, and a lost cycle spoils a window.
template <typename Check>
double steadyLevel(const MonitorRecorder& recorder, Check check) {
    double first = 0;
    int agreeing = 0;
    for (int window = 0; window < 30; ++window) {
        const double level = recorder.nextLevel(0.2, 0);
        if (check(level) && agreeing > 0 && std::fabs(level - first) <= first * 0.005) {
            if (++agreeing == 3) return first;
        } else {
            first = level;
            agreeing = check(level) ? 1 : 0;
        }
    }
    return 0;
}

class PipeWireTapsTest : public ::testing::TestWithParam<Player> {
protected:
    ChildProcess start(PipeWireRig& rig, double frequency, const std::string& suffix = "") {
        const auto file = rig.daemon->folder() / ("sine" + std::to_string(static_cast<int>(frequency)) + suffix + ".wav");
        writeSineWav(file, frequency, kAmplitude, 60);
        std::vector<std::string> argv = GetParam().argv;
        argv.push_back(file.string());
        return rig.play(argv, GetParam().name + suffix);
    }
};

TEST_P(PipeWireTapsTest, TappedAtHalfGainTheSpeakersPlayOnlyTheTapAtHalfLevel) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = start(rig, 440);
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(app.pid()); }));
    EXPECT_TRUE(settles(speakers, kFullLevel));

    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setVolume(app.pid(), 0.5f);
    // Heard twice (its own path and the tap) would be 1.5 times the level.
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));

    rig.manager->setMuted(true, app.pid());
    EXPECT_TRUE(settles(speakers, 0));
}

TEST_P(PipeWireTapsTest, BassBandAtPlusSixRaisesALowSineBySixDecibels) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = start(rig, 30);
    ASSERT_TRUE(rig.tapped(app.pid()));
    const double flat =
        steadyLevel(speakers, [](double level) { return std::fabs(level - kFullLevel) <= kFullLevel * 0.01; });
    ASSERT_GT(flat, 0);
    rig.manager->setEQ(app.pid(), 6.0f, 0.0f, 0.0f);
    const double raised = steadyLevel(speakers, [&](double level) { return level > flat * 1.1; });
    ASSERT_GT(raised, 0);
    EXPECT_NEAR(20.0 * std::log10(raised / flat), 5.98, 0.2);
}

TEST_P(PipeWireTapsTest, AnApplicationsOwnDeviceMovesOnlyThatApplication) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    ChildProcess app = start(rig, 440);
    ChildProcess other = start(rig, 440, "-other");
    ASSERT_TRUE(rig.tapped(app.pid()));
    ASSERT_TRUE(rig.tapped(other.pid()));

    rig.manager->setOutputDevice(std::string("headphones"), app.pid());
    ASSERT_TRUE(rig.tapped(app.pid()));
    EXPECT_TRUE(settles(headphones, kFullLevel));
    EXPECT_TRUE(settles(speakers, kFullLevel));  // the other one alone
}

INSTANTIATE_TEST_SUITE_P(Players, PipeWireTapsTest, ::testing::ValuesIn(players()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tembrel::test
