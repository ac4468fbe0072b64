// The engine filters the channels of a frame together and runs the three
// stages in one pass; this checks it against the plain per-channel,
// per-stage processor on random input, cycle after cycle.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bench/ReferenceBiquad.h"
#include "engine/taps/TapControl.h"

namespace tembrel {
namespace {

TEST(TapControlReference, MatchesPlainPerStageProcessingOnRandomInput) {
    struct Case {
        const char* name;
        std::uint32_t channels;
        float bass, treble, voice;
    };
    const Case cases[] = {
        {"mono, all bands", 1, 6, -6, 3},       {"stereo, all bands", 2, 12, -12, 9},
        {"stereo, bass only", 2, -4.5f, 0, 0},  {"stereo, treble and voice", 2, 0, 5, 2},
        {"3 channels", 3, 6, -6, 3},            {"5 channels, bass and voice", 5, 3, 0, 6},
        {"8 channels", 8, -12, 12, 9},          {"10 channels", 10, 6, 6, 6},
    };
    // The engine is run for 4 cycles of these 509 frames, so each cycle after the first starts
    // from the filter memory left by the one before.
    constexpr std::size_t frames = 509;  // not a multiple of any lane count
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapControl tap(44100);
        tap.updateEQ(c.bass, c.treble, c.voice);
        reference::ReferenceBiquad ref;
        // The reference is loaded with the exact floats from the bank the engine reads now.
        // Coefficients are laid out as banks of three stages of five values each, so bank 1, stage
        // 2, coefficient 4 is index (3 + 2) * 5 + 4 = 29.
        const int bank = tap.activeBank.load();
        for (std::size_t s = 0; s < 3; ++s)
            for (std::size_t k = 0; k < 5; ++k) ref.coefficients[s][k] = tap.coefficients[(bank * 3 + s) * 5 + k].load();

        OwnedAudioBufferList in({c.channels}, frames), out({c.channels}, frames);
        std::vector<float> expected(in.samples(0).size());
        for (int cycle = 0; cycle < 4; ++cycle) {
            for (float& v : in.samples(0)) v = sample(random);
            tap.process(in.list(), out.list(), 0.7f);
            const float peak = ref.process(in.samples(0).data(), expected.data(), expected.size(), c.channels, 0.7f, true);
            // The tolerance is relative, 1e-6 of the expected sample, and never less than 1e-6 in
            // absolute terms.
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(out.samples(0)[i], expected[i], 1e-6f * std::max(1.0f, std::fabs(expected[i])))
                    << "cycle " << cycle << " sample " << i;
            // This holds only if the engine's recentPeak is at least the peak the reference
            // reports for this cycle.
            EXPECT_FLOAT_EQ(tap.recentPeak.load(), std::max(peak, tap.recentPeak.load()));
        }
        // All eight channel slots are compared, whatever the case's channel count. The memory
        // index is (g * 3 + s) * 2 + k, so channel 2, stage 1, k 1 is (6 + 1) * 2 + 1 = 15.
        for (std::size_t g = 0; g < 8; ++g)
            for (std::size_t s = 0; s < 3; ++s)
                for (std::size_t k = 0; k < 2; ++k)
                    EXPECT_NEAR(tap.state[(g * 3 + s) * 2 + k].load(), ref.memory[g][s][k], 1e-6)
                        << "memory " << g << "/" << s << "/" << k;
    }
}

}  // namespace
}  // namespace tembrel
