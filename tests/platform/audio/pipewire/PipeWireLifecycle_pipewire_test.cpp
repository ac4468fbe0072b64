// What is left when taps end (teardown, stop, our process killed), and what real systems do meanwhile.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/PipeWireRig.h"
#include "support/Sanitizers.h"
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

// The user moves the player's stream (pw-play's own, not ours) with a pulse mixer;
// false when the pulse server does not list it (yet).
bool pulseMoveToHeadphones(PipeWireRig& rig) {
    const std::string inputs = rig.daemon->run({"pactl", "list", "sink-inputs"});
    const std::string mark = "node.name = \"pw-play\"";
    const std::size_t at = inputs.find(mark);
    if (at == std::string::npos) return false;
    const std::size_t block = inputs.rfind("Sink Input #", at);
    if (block == std::string::npos) return false;
    const std::size_t number = block + std::string("Sink Input #").size();
    const std::string index = inputs.substr(number, inputs.find_first_not_of("0123456789", number) - number);
    rig.daemon->run({"pactl", "move-sink-input", index, "headphones"});
    return true;
}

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

// A user's move as a pulse mixer does it, or as a native mixer does (target.object in the metadata).
enum class Mixer { pulse, native };

struct MixerCase {
    const char* name;
    Mixer mixer;
};

void PrintTo(const MixerCase& c, std::ostream* out) { *out << c.name; }

void moveToHeadphones(PipeWireRig& rig, Mixer mixer) {
    if (mixer == Mixer::pulse) {
        rig.pumpUntil([&] { return pulseMoveToHeadphones(rig); });
        return;
    }
    const nlohmann::json dump = nlohmann::json::parse(rig.daemon->run({"pw-dump"}), nullptr, false);
    std::string node, serial;
    for (const auto& object : dump) {
        if (!object.is_object() || !object.contains("info") || !object["info"].is_object()) continue;
        const auto& props = object["info"].value("props", nlohmann::json::object());
        if (props.value("node.name", "") == "headphones") serial = std::to_string(props.value("object.serial", 0));
        if (props.value("media.class", "") == "Stream/Output/Audio" && props.value("node.name", "") == "pw-play")
            node = std::to_string(object.value("id", 0));
    }
    rig.daemon->run({"pw-metadata", node, "target.object", serial, "Spa:Id"});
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
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        moveToHeadphones(rig, Mixer::pulse);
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

class PipeWireUserMoveTest : public ::testing::TestWithParam<MixerCase> {};

// The loudest 10 ms of the recording from `from` on, over `seconds`.
double loudest(const MonitorRecorder& recorder, std::size_t from, double seconds) {
    const std::vector<float> samples = recorder.leftChannel(from, static_cast<std::size_t>(seconds * kRate));
    double worst = 0;
    for (std::size_t at = 0; at + kRate / 100 <= samples.size(); at += kRate / 100)
        worst = std::max(worst, MonitorRecorder::rms(std::vector<float>(
                                    samples.begin() + static_cast<std::ptrdiff_t>(at),
                                    samples.begin() + static_cast<std::ptrdiff_t>(at + kRate / 100))));
    return worst;
}

// A tapped application moved elsewhere from outside goes back into its tap at once
// (a muted one is never heard), and that move is where it goes once the tap ends.
TEST_P(PipeWireUserMoveTest, AMoveFromOutsideGoesBackIntoTheTapAndStandsAfterTeardown) {
    // The put-back races the session manager's relink: a sanitizer's slower threads lose
    // that race on two cores (heard on the new sink for a moment), which says nothing of the
    // program. The repeated-move test below runs this path under the sanitizers.
    if (kSanitized) GTEST_SKIP() << "timing of a race with the session manager; judged in the optimised build";
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    ChildProcess app = rig.startPlayer("player");
    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setVolume(app.pid(), 0.5f);
    rig.manager->setMuted(true, app.pid());
    ASSERT_TRUE(settles(speakers, 0));
    ASSERT_TRUE(settles(headphones, 0));

    const std::size_t fromSpeakers = speakers.frames();
    const std::size_t fromHeadphones = headphones.frames();
    moveToHeadphones(rig, GetParam().mixer);
    rig.pumpUntil([&] { return headphones.frames() >= fromHeadphones + kRate * 3 / 2; });
    // Silent throughout, on both sinks.
    EXPECT_LT(loudest(headphones, fromHeadphones, 1.5), 1e-3);
    EXPECT_LT(loudest(speakers, fromSpeakers, 1.5), 1e-3);
    // Still in its tap: its level on its row's device.
    rig.manager->setMuted(false, app.pid());
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
    EXPECT_TRUE(settles(headphones, 0));

    rig.manager->teardownTap(app.pid());
    EXPECT_TRUE(settles(headphones, kFullLevel));
    double level = 0;
    EXPECT_FALSE(speakers.settlesAt(kFullLevel, level, 1.0)) << level;
}

INSTANTIATE_TEST_SUITE_P(Mixers, PipeWireUserMoveTest,
                         ::testing::Values(MixerCase{"pulse", Mixer::pulse}, MixerCase{"native", Mixer::native}),
                         [](const auto& param) { return std::string(param.param.name); });

// Something that keeps moving a tapped stream out (another mixer, the application
// itself) is not fought: one put-back per move at first, then at most one a second.
TEST(PipeWireLifecycle, AStreamMovedOutAgainAndAgainIsPutBackAtALowRate) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = rig.startPlayer("player");
    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setVolume(app.pid(), 0.5f);
    ASSERT_TRUE(settles(speakers, kFullLevel * 0.5));

    std::string node, headphones, capture;
    const nlohmann::json dump = nlohmann::json::parse(rig.daemon->run({"pw-dump"}), nullptr, false);
    for (const auto& object : dump) {
        const auto props = object.value("info", nlohmann::json::object()).value("props", nlohmann::json::object());
        const std::string name = props.value("node.name", "");
        if (name == "headphones") headphones = std::to_string(props.value("object.serial", 0));
        if (name.rfind("tembrel.tap.", 0) == 0 && props.value("media.class", "") == "Stream/Input/Audio")
            capture = std::to_string(props.value("object.serial", 0));
        if (props.value("media.class", "") == "Stream/Output/Audio" && name == "pw-play")
            node = std::to_string(object.value("id", 0));
    }
    ASSERT_FALSE(node.empty() || headphones.empty() || capture.empty());
    const auto log = rig.daemon->folder() / "metadata-writes.txt";
    ChildProcess monitor = rig.daemon->spawn({"pw-metadata", "-m"}, log);
    ASSERT_TRUE(waitInFolder(rig.daemon->folder(),
                             [&] { return readText(log).find("default.audio.sink") != std::string::npos; }));
    // Writes of the tap's serial to the player's entry: our put-backs.
    const auto putBacks = [&] {
        const std::string text = readText(log);
        const std::string mark = "id:" + node + " key:'target.object' value:'" + capture + "'";
        std::size_t count = 0;
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) ++count;
        return count;
    };

    // The monitor lists the entries there are first: the tap's own is one of them.
    const std::size_t initial = putBacks();
    ASSERT_EQ(initial, 1u);

    // One move, one put-back.
    rig.daemon->run({"pw-metadata", node, "target.object", headphones, "Spa:Id"});
    EXPECT_TRUE(rig.pumpUntil([&] { return putBacks() == initial + 1; }, std::chrono::seconds(2)));
    rig.pumpUntil([] { return false; }, std::chrono::milliseconds(1200));
    EXPECT_EQ(putBacks(), initial + 1);

    // Moved out 30 times, as fast as the tool goes: a few put-backs, not one per move.
    const TimePoint start = rig.clock.now();
    for (int move = 0; move < 30; ++move) {
        rig.daemon->run({"pw-metadata", node, "target.object", headphones, "Spa:Id"});
        rig.loop.runUntilIdle();
    }
    const double seconds = std::chrono::duration<double>(rig.clock.now() - start).count();
    rig.pumpUntil([] { return false; }, std::chrono::milliseconds(1500));
    const std::size_t during = putBacks() - initial - 1;
    std::cout << "put-backs for 30 moves in " << seconds << " s: " << during << "\n";
    EXPECT_GE(during, 1u);
    EXPECT_LE(static_cast<double>(during), seconds + 2);
    EXPECT_LT(during, 10u);
    // Left alone, it is back in its tap.
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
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
