// Real players tapped by the engine: levels, tone, devices and what is left after the taps go.
#include <gtest/gtest.h>

#include "PipeWireRig.h"

namespace tembrel::test {
namespace {

constexpr float kAmplitude = 0.4f;
const double kFullLevel = static_cast<double>(kAmplitude) / std::sqrt(2.0);

struct Player {
    std::string name;
    std::vector<std::string> argv;  // the file is appended
};

// PipeWire's own player, and a pulse client through pipewire-pulse.
std::vector<Player> players() {
    return {{"pwplay", {"pw-play"}}, {"paplay", {"paplay"}}};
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
    EXPECT_NEAR(speakers.nextLevel(), kFullLevel, kFullLevel * 0.01);

    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setVolume(app.pid(), 0.5f);
    // Heard twice (its own path and the tap) would be 1.5 times the level.
    EXPECT_NEAR(speakers.nextLevel(), kFullLevel * 0.5, kFullLevel * 0.5 * 0.01);

    rig.manager->setMuted(true, app.pid());
    EXPECT_LT(speakers.nextLevel(), 1e-4);
}

TEST_P(PipeWireTapsTest, BassBandAtPlusSixRaisesALowSineBySixDecibels) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = start(rig, 30);
    ASSERT_TRUE(rig.tapped(app.pid()));
    const double flat = speakers.nextLevel(0.5);
    rig.manager->setEQ(app.pid(), 6.0f, 0.0f, 0.0f);
    const double raised = speakers.nextLevel(0.5, 0.3);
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
    EXPECT_NEAR(headphones.nextLevel(), kFullLevel, kFullLevel * 0.01);
    EXPECT_NEAR(speakers.nextLevel(), kFullLevel, kFullLevel * 0.01);  // the other one alone
}

INSTANTIATE_TEST_SUITE_P(Players, PipeWireTapsTest, ::testing::ValuesIn(players()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tembrel::test
