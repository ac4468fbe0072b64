// Streams of tapped applications moved from outside (another mixer, the application itself).
#include <gtest/gtest.h>

#include <iostream>

#include <nlohmann/json.hpp>

#include "support/OutsideMixer.h"
#include "support/PipeWireRig.h"
#include "support/Sanitizers.h"
#include "support/TextFiles.h"

namespace tembrel::test {
namespace {

struct MixerCase {
    const char* name;
    Mixer mixer;
};

void PrintTo(const MixerCase& c, std::ostream* out) { *out << c.name; }

class PipeWireOutsideMoveTest : public ::testing::TestWithParam<MixerCase> {};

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
TEST_P(PipeWireOutsideMoveTest, AMoveFromOutsideGoesBackIntoTheTapAndStandsAfterTeardown) {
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

    OutsideMixer mixer(*rig.daemon, GetParam().mixer);
    ASSERT_TRUE(rig.pumpUntil([&] { return mixer.find(app.pid()); }));
    // The put-back races the session manager's relink of the move: under a sanitizer our
    // threads are slower and can lose it, and the retry follows within the put-back interval.
    const std::size_t late = kSanitized ? kRate * 2 : 0;
    const std::size_t fromSpeakers = speakers.frames() + late;
    const std::size_t fromHeadphones = headphones.frames() + late;
    mixer.moveTo("headphones");
    rig.pumpUntil([&] { return headphones.frames() >= fromHeadphones + kRate * 3 / 2; });
    // Silent throughout (a sanitizer build: from the bound on), on both sinks.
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

INSTANTIATE_TEST_SUITE_P(Mixers, PipeWireOutsideMoveTest,
                         ::testing::Values(MixerCase{"pulse", Mixer::pulse}, MixerCase{"native", Mixer::native}),
                         [](const auto& param) { return std::string(param.param.name); });

// Moves from outside in quick succession.
enum class Sequence {
    awayAndBack,     // to the headphones and back to the speakers, 0.3 s apart
    twiceToOneSink,  // twice to the headphones, 0.3 s apart
    storm,           // 30 moves in 2 s, to one sink and the other, the last to the headphones
};

struct SequenceCase {
    const char* name;
    Mixer mixer;  // pulse: a pulse player moved through the pulse server; native: pw-play moved natively
    Sequence sequence;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class PipeWireMoveSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// However the moves came, the muted application is silent on every sink from 1.5 s after
// the last one (a sanitizer build: a little later) and stays so; it is in its tap (heard at
// its level on its row's device once unmuted), and the last move is where it goes when the tap ends.
TEST_P(PipeWireMoveSequenceTest, AMutedApplicationIsSilentFromShortlyAfterTheLastMoveAndStaysInItsTap) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    const auto file = rig.daemon->folder() / "player.wav";
    writeSineWav(file, 440, kAmplitude, 60);
    ChildProcess app = GetParam().mixer == Mixer::pulse ? rig.play({"paplay", file.string()}, "player")
                                                        : rig.play({"pw-play", file.string()}, "player");
    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setVolume(app.pid(), 0.5f);
    rig.manager->setMuted(true, app.pid());
    ASSERT_TRUE(settles(speakers, 0));
    ASSERT_TRUE(settles(headphones, 0));
    OutsideMixer mixer(*rig.daemon, GetParam().mixer);
    ASSERT_TRUE(rig.pumpUntil([&] { return mixer.find(app.pid()); }));

    std::vector<std::string> moves;
    double spacing = 0.3;
    switch (GetParam().sequence) {
        case Sequence::awayAndBack: moves = {"headphones", "speakers"}; break;
        case Sequence::twiceToOneSink: moves = {"headphones", "headphones"}; break;
        case Sequence::storm:
            for (int move = 0; move < 30; ++move) moves.push_back(move % 2 == 0 ? "speakers" : "headphones");
            spacing = 2.0 / 30;
            break;
    }
    const TimePoint start = rig.clock.now();
    for (std::size_t move = 0; move < moves.size(); ++move) {
        const TimePoint at = start + seconds(spacing * static_cast<double>(move));
        rig.pumpUntil([&] { return rig.clock.now() >= at; }, std::chrono::seconds(5));
        mixer.moveTo(moves[move]);
    }
    const double bound = kSanitized ? 3.0 : 1.5;
    const auto after = static_cast<std::size_t>(bound * kRate);
    const std::size_t fromSpeakers = speakers.frames() + after;
    const std::size_t fromHeadphones = headphones.frames() + after;
    rig.pumpUntil(
        [&] { return headphones.frames() >= fromHeadphones + kRate * 8 && speakers.frames() >= fromSpeakers + kRate * 8; },
        std::chrono::seconds(20));
    EXPECT_LT(loudest(speakers, fromSpeakers, 8), 1e-3);
    EXPECT_LT(loudest(headphones, fromHeadphones, 8), 1e-3);

    rig.manager->setMuted(false, app.pid());
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
    EXPECT_TRUE(settles(headphones, 0));

    rig.manager->teardownTap(app.pid());
    const MonitorRecorder& last = moves.back() == "headphones" ? headphones : speakers;
    const MonitorRecorder& other = moves.back() == "headphones" ? speakers : headphones;
    EXPECT_TRUE(settles(last, kFullLevel));
    EXPECT_TRUE(settles(other, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PipeWireMoveSequenceTest,
    ::testing::Values(SequenceCase{"pulse_away_and_back", Mixer::pulse, Sequence::awayAndBack},
                      SequenceCase{"pulse_twice_to_one_sink", Mixer::pulse, Sequence::twiceToOneSink},
                      SequenceCase{"pulse_storm", Mixer::pulse, Sequence::storm},
                      SequenceCase{"native_away_and_back", Mixer::native, Sequence::awayAndBack},
                      SequenceCase{"native_twice_to_one_sink", Mixer::native, Sequence::twiceToOneSink},
                      SequenceCase{"native_storm", Mixer::native, Sequence::storm}),
    [](const auto& param) { return std::string(param.param.name); });

// Something that keeps moving a tapped stream out (another mixer, the application
// itself) is not fought: one put-back per move at first, then at most one a second.
TEST(PipeWireOutsideMoves, AStreamMovedOutAgainAndAgainIsPutBackAtALowRate) {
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


}  // namespace
}  // namespace tembrel::test
