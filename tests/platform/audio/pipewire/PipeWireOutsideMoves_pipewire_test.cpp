// Streams of tapped applications moved from outside (another mixer, the application itself).
#include <gtest/gtest.h>

#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/OutsideMixer.h"
#include "support/PipeWireRig.h"
#include "support/Sanitizers.h"
#include "support/TextFiles.h"

namespace tembrel::test {
namespace {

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

// Moves from outside.
enum class Sequence {
    once,            // to the headphones
    awayAndBack,     // to the headphones and back to the speakers, 0.3 s apart
    twiceToOneSink,  // twice to the headphones, 0.3 s apart
    storm,           // 30 moves in 2 s, to one sink and the other, the last to the headphones
    intoAnotherTap,  // into the tap of another application (natively: its capture stream)
};

struct MovesCase {
    const char* name;
    Mixer mixer;  // pulse: a pulse player moved through the pulse server; native: pw-play moved natively
    Sequence sequence;
};

void PrintTo(const MovesCase& c, std::ostream* out) { *out << c.name; }

class PipeWireOutsideMovesTest : public ::testing::TestWithParam<MovesCase> {};

// A muted tapped application moved from outside is silent on every sink: after one move (to a
// sink, or into another application's tap) within half a second, after a quick sequence from
// 1.5 s after the last move, and from then on. A sanitizer
// build may take longer to put it back (our threads are slower there and can lose the race
// with the session manager's relink; a put-back it did not act on is tried again), but it never
// stays out. It is in its tap (heard at its level on its row's device once unmuted), and the
// last move is where it goes when the tap ends.
TEST_P(PipeWireOutsideMovesTest, AMutedApplicationIsPutBackIntoItsTapAndStaysThere) {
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
    // Another application, tapped and muted too.
    ChildProcess other = rig.startPlayer("other");
    ASSERT_TRUE(rig.tapped(other.pid()));
    rig.manager->setMuted(true, other.pid());
    ASSERT_TRUE(settles(speakers, 0));
    ASSERT_TRUE(settles(headphones, 0));
    OutsideMixer mixer(*rig.daemon, GetParam().mixer);
    ASSERT_TRUE(rig.pumpUntil([&] { return mixer.find(app.pid()); }));

    std::vector<std::string> moves;
    double spacing = 0.3;
    double silentAfter = 1.5;
    // One move is put back at once, but the put-back races the session manager's relink of the
    // move; lost, it is tried again after a quarter second.
    constexpr double kOnce = 0.5;
    switch (GetParam().sequence) {
        case Sequence::once:
            moves = {"headphones"};
            silentAfter = kOnce;
            break;
        case Sequence::awayAndBack: moves = {"headphones", "speakers"}; break;
        case Sequence::twiceToOneSink: moves = {"headphones", "headphones"}; break;
        case Sequence::storm:
            for (int move = 0; move < 30; ++move) moves.push_back(move % 2 == 0 ? "speakers" : "headphones");
            spacing = 2.0 / 30;
            break;
        case Sequence::intoAnotherTap:
            moves = {"Tembrel – other"};
            silentAfter = kOnce;
            break;
    }
    // Where it goes when its tap ends: the last sink it was moved to (one of our taps is no choice
    // to keep: the default then).
    const std::string ending = moves.back() == "headphones" ? "headphones" : "speakers";
    if (kSanitized) silentAfter += 2;
    // The frames before the last move: from then on each recording runs on the sink's own time line.
    std::size_t fromSpeakers = 0;
    std::size_t fromHeadphones = 0;
    const TimePoint start = rig.clock.now();
    for (std::size_t move = 0; move < moves.size(); ++move) {
        const TimePoint at = start + seconds(spacing * static_cast<double>(move));
        rig.pumpUntil([&] { return rig.clock.now() >= at; }, std::chrono::seconds(5));
        fromSpeakers = speakers.frames();
        fromHeadphones = headphones.frames();
        mixer.moveTo(moves[move]);
    }
    const auto after = static_cast<std::size_t>(silentAfter * kRate);
    fromSpeakers += after;
    fromHeadphones += after;
    constexpr double watched = 8;
    const auto enough = [&](const MonitorRecorder& recorder, std::size_t from) {
        return recorder.frames() >= from + static_cast<std::size_t>(watched * kRate);
    };
    rig.pumpUntil([&] { return enough(speakers, fromSpeakers) && enough(headphones, fromHeadphones); },
                  std::chrono::seconds(30));
    EXPECT_LT(loudest(speakers, fromSpeakers, watched), 1e-3);
    EXPECT_LT(loudest(headphones, fromHeadphones, watched), 1e-3);

    rig.manager->setMuted(false, app.pid());
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
    EXPECT_TRUE(settles(headphones, 0));

    rig.manager->teardownTap(app.pid());
    // The pulse server takes a move to the sink where it still sees the stream for no move:
    // when a pulse mixer moves it away and back (in a storm too) the last move that counts may
    // be the one before.
    if (GetParam().mixer == Mixer::pulse &&
        (GetParam().sequence == Sequence::storm || GetParam().sequence == Sequence::awayAndBack)) {
        const bool onHeadphones = settles(headphones, kFullLevel);
        EXPECT_TRUE(settles(onHeadphones ? speakers : headphones, 0));
        EXPECT_TRUE(onHeadphones || settles(speakers, kFullLevel));
        return;
    }
    EXPECT_TRUE(settles(ending == "headphones" ? headphones : speakers, kFullLevel));
    EXPECT_TRUE(settles(ending == "headphones" ? speakers : headphones, 0));
}

std::vector<MovesCase> movesCases() {
    const std::vector<MovesCase> all = {
        {"pulse_once", Mixer::pulse, Sequence::once},
        {"pulse_away_and_back", Mixer::pulse, Sequence::awayAndBack},
        {"pulse_twice_to_one_sink", Mixer::pulse, Sequence::twiceToOneSink},
        {"pulse_storm", Mixer::pulse, Sequence::storm},
        {"native_once", Mixer::native, Sequence::once},
        {"native_away_and_back", Mixer::native, Sequence::awayAndBack},
        {"native_twice_to_one_sink", Mixer::native, Sequence::twiceToOneSink},
        {"native_storm", Mixer::native, Sequence::storm},
        {"native_into_another_tap", Mixer::native, Sequence::intoAnotherTap},
    };
    if (!kSanitized) return all;
    // Under a sanitizer the cases where our threads' slowness matters most: a quick
    // sequence, and a storm, from each kind of client (the others take the same path).
    std::vector<MovesCase> sanitized;
    for (const MovesCase& c : all) {
        if (c.sequence == Sequence::awayAndBack || c.sequence == Sequence::storm) sanitized.push_back(c);
    }
    return sanitized;
}

INSTANTIATE_TEST_SUITE_P(Moves, PipeWireOutsideMovesTest, ::testing::ValuesIn(movesCases()),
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
    // Not one per move, however long a loaded machine takes for the 30.
    EXPECT_LT(during, 15u);
    // Left alone, it is back in its tap.
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
}


}  // namespace
}  // namespace tembrel::test
