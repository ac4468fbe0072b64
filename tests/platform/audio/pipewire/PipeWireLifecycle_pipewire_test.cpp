// What is left when taps end (teardown, stop, our process killed), and what real systems do meanwhile.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "support/OutsideMixer.h"
#include "support/PipeWireRig.h"
#include "support/TextFiles.h"

namespace tembrel::test {
namespace {

constexpr std::size_t kWithin100ms = kRate / 10;

// How long the sink went without the application when its tap ended: in the
// recording from `from` on (a point still at the tapped level), the time from the
// end of the last 10 ms at the tapped level to the start of the first 10 ms at
// full level after it, in frames; nullopt when the full level never came (within
// about 1 s). Measured on the recording's own time line, so a recorder running
// late on a busy machine does not count.
std::optional<std::size_t> gapBeforeFullLevel(const MonitorRecorder& recorder, std::size_t from, double tapped,
                                              std::string* levels = nullptr) {
    constexpr std::size_t window = kRate / 100;
    const std::vector<float> samples = recorder.leftChannel(from, kRate * 3 / 2);
    auto levelOf = [&](std::size_t at, std::size_t count) {
        return MonitorRecorder::rms(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                                       samples.begin() + static_cast<std::ptrdiff_t>(at + count)));
    };
    auto levelAt = [&](std::size_t at) { return levelOf(at, window); };
    auto near10 = [](double level, double expected) { return std::fabs(level - expected) <= expected * 0.1; };
    std::optional<std::size_t> lastTapped;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        const double level = levelAt(at);
        if (levels) *levels += std::to_string(static_cast<int>(level * 1000)) + " ";
        if (near10(level, tapped)) lastTapped = at + window;
        if (lastTapped && near10(level, kFullLevel) && at >= *lastTapped) {
            // Full from here on: the next 0.2 s too (the median of its 50 ms windows,
            // so that a cycle lost on a busy machine does not count).
            constexpr std::size_t part = kRate / 20;
            if (at + window + 4 * part > samples.size()) return std::nullopt;
            std::vector<double> after;
            for (std::size_t k = 0; k < 4; ++k) after.push_back(levelOf(at + window + k * part, part));
            std::sort(after.begin(), after.end());
            if (std::fabs(after[2] - kFullLevel) > kFullLevel * 0.015) return std::nullopt;
            return at - *lastTapped;
        }
    }
    return std::nullopt;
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
    ChildProcess app = rig.startPlayer("player");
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

    // The last 0.2 s written were at the tapped level.
    const std::size_t before = speakers.frames() - kRate / 5;
    switch (GetParam().ending) {
        case Ending::teardown: rig.manager->teardownTap(app.pid()); break;
        case Ending::stop: rig.manager->stop(); break;
        case Ending::killed: tapper.stop(SIGKILL); break;
    }
    // The program's run loop goes on meanwhile.
    rig.pumpUntil([&] { return speakers.frames() >= before + kRate * 2; });
    std::string levels;  // in thousandths, 10 ms apart
    const std::optional<std::size_t> gap = gapBeforeFullLevel(speakers, before, kFullLevel * 0.5, &levels);
    ASSERT_TRUE(gap.has_value()) << levels;
    EXPECT_LE(*gap, kWithin100ms);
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
    ChildProcess app = rig.startPlayer("player");
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(app.pid()); }));
    // The user moves it with a pulse mixer (again if the pulse server had not caught up yet).
    OutsideMixer mixer(*rig.daemon, Mixer::pulse);
    ASSERT_TRUE(rig.pumpUntil([&] { return mixer.find(app.pid()); }));
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        mixer.moveTo("headphones");
        moved = settles(headphones, kFullLevel);
    }
    ASSERT_TRUE(moved);

    ASSERT_TRUE(rig.tapped(app.pid()));  // onto the default target: the speakers
    rig.manager->setVolume(app.pid(), 0.5f);
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
    EXPECT_TRUE(settles(headphones, 0));

    rig.manager->teardownTap(app.pid());
    EXPECT_TRUE(settles(headphones, kFullLevel));
    EXPECT_TRUE(settles(speakers, 0));
}

TEST(PipeWireLifecycle, ASecondApplicationWithTheSameRoleIsNotPulledIntoTheFirstOnesTap) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess first = rig.startPlayer("first");
    ASSERT_TRUE(rig.tapped(first.pid()));
    rig.manager->setMuted(true, first.pid());
    ASSERT_TRUE(settles(speakers, 0));

    // Not known to the workspace, so never tapped: it must play on the speakers by itself.
    const auto file = rig.daemon->folder() / "second.wav";
    writeSineWav(file, 440, kAmplitude, 60);
    ChildProcess second = rig.daemon->spawn({"pw-play", "-P", "{ media.role=Music }", file.string()});
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(second.pid()); }));
    EXPECT_TRUE(settles(speakers, kFullLevel)) << rig.daemon->run({"pw-metadata"});
}

}  // namespace
}  // namespace tembrel::test
