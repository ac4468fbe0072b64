// What is left when taps end (teardown, stop, our process killed), and what real systems do meanwhile.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "support/PipeWireRig.h"

namespace tembrel::test {
namespace {

constexpr float kAmplitude = 0.4f;
const double kFullLevel = static_cast<double>(kAmplitude) / std::sqrt(2.0);
constexpr std::size_t kWithin100ms = kRate / 10;

bool near(double level, double expected) { return std::fabs(level - expected) <= expected * 0.01; }

// The level settles there (a switch of taps leaves a short gap).
::testing::AssertionResult settles(const MonitorRecorder& recorder, double expected) {
    double level = 0;
    if (recorder.settlesAt(expected, level)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "level " << level << ", expected " << expected;
}

ChildProcess startPlayer(PipeWireRig& rig, const std::string& name, const std::string& role = "Music") {
    const auto file = rig.daemon->folder() / (name + ".wav");
    writeSineWav(file, 440, kAmplitude, 60);
    return rig.play({"pw-play", "-P", "{ media.role=" + role + " }", file.string()}, name);
}

// The level from 100 ms after now, for 0.2 s.
double levelFrom100ms(const MonitorRecorder& recorder) {
    const std::size_t now = recorder.frames();
    return MonitorRecorder::rms(recorder.leftChannel(now + kWithin100ms, kRate / 5));
}

enum class Ending { teardown, stop, killed };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class PipeWireEndingTest : public ::testing::TestWithParam<EndingCase> {};

// Another process of this test binary taps the player and waits to be killed (see below).
ChildProcess startTapperProcess(PipeWireRig& rig, pid_t player, const std::filesystem::path& ready) {
    std::vector<std::string> env = rig.daemon->environment();
    env.push_back("TEMBREL_TEST_TAP_PID=" + std::to_string(player));
    env.push_back("TEMBREL_TEST_READY=" + ready.string());
    return ChildProcess({std::filesystem::read_symlink("/proc/self/exe").string(),
                         "--gtest_filter=PipeWireTapperProcess.DISABLED_TapsAtHalfGainAndWaits",
                         "--gtest_also_run_disabled_tests"},
                        env);
}

TEST_P(PipeWireEndingTest, TheApplicationPlaysOnItsSinkAtFullLevelWithin100ms) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = startPlayer(rig, "player");
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(app.pid()); }));

    ChildProcess tapper;
    if (GetParam().ending == Ending::killed) {
        const auto ready = rig.daemon->folder() / "tapper-ready";
        tapper = startTapperProcess(rig, app.pid(), ready);
        ASSERT_TRUE(waitInFolder(rig.daemon->folder(), [&] { return std::filesystem::exists(ready); }));
    } else {
        ASSERT_TRUE(rig.tapped(app.pid()));
        rig.manager->setVolume(app.pid(), 0.5f);
    }
    ASSERT_TRUE(settles(speakers, kFullLevel * 0.5));

    switch (GetParam().ending) {
        case Ending::teardown: rig.manager->teardownTap(app.pid()); break;
        case Ending::stop: rig.manager->stop(); break;
        case Ending::killed: tapper.stop(SIGKILL); break;
    }
    EXPECT_TRUE(near(levelFrom100ms(speakers), kFullLevel));
}

INSTANTIATE_TEST_SUITE_P(Endings, PipeWireEndingTest,
                         ::testing::Values(EndingCase{"teardown", Ending::teardown}, EndingCase{"stop", Ending::stop},
                                           EndingCase{"killed", Ending::killed}),
                         [](const auto& param) { return std::string(param.param.name); });

// Run only by the test above, in a process of its own.
TEST(PipeWireTapperProcess, DISABLED_TapsAtHalfGainAndWaits) {
    const char* pid = std::getenv("TEMBREL_TEST_TAP_PID");
    const char* ready = std::getenv("TEMBREL_TEST_READY");
    ASSERT_TRUE(pid && ready);
    PipeWireRig rig(std::nullopt);
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    const std::int32_t player = std::atoi(pid);
    rig.ws.addRunningApplication(RunningApplication{player, "player", "org.example.player", std::nullopt});
    ASSERT_TRUE(rig.tapped(player));
    rig.manager->setVolume(player, 0.5f);
    std::ofstream(ready) << "tapped\n";
    for (;;) ::pause();
}

TEST(PipeWireLifecycle, AUsersEarlierMoveComesBackAfterTeardown) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    ChildProcess app = startPlayer(rig, "player");
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(app.pid()); }));
    const std::string inputs = rig.daemon->run({"pactl", "list", "short", "sink-inputs"});
    const std::string index = inputs.substr(0, inputs.find_first_of(" \t"));
    rig.daemon->run({"pactl", "move-sink-input", index, "headphones"});
    ASSERT_TRUE(settles(headphones, kFullLevel));

    ASSERT_TRUE(rig.tapped(app.pid()));  // onto the default target: the speakers
    rig.manager->setVolume(app.pid(), 0.5f);
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
    EXPECT_TRUE(settles(headphones, 0));

    rig.manager->teardownTap(app.pid());
    EXPECT_TRUE(near(levelFrom100ms(headphones), kFullLevel));
    EXPECT_TRUE(settles(speakers, 0));
}

TEST(PipeWireLifecycle, ASecondApplicationWithTheSameRoleIsNotPulledIntoTheFirstOnesTap) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess first = startPlayer(rig, "first");
    ASSERT_TRUE(rig.tapped(first.pid()));
    rig.manager->setMuted(true, first.pid());
    ASSERT_TRUE(settles(speakers, 0));

    // Not known to the workspace, so never tapped: it must play on the speakers by itself.
    const auto file = rig.daemon->folder() / "second.wav";
    writeSineWav(file, 440, kAmplitude, 60);
    ChildProcess second = rig.daemon->spawn({"pw-play", "-P", "{ media.role=Music }", file.string()});
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(second.pid()); }));
    EXPECT_TRUE(settles(speakers, kFullLevel));
}

}  // namespace
}  // namespace tembrel::test
