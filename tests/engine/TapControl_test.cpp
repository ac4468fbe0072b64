#include "engine/TapControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "bench/ReferenceBiquad.h"
#include "engine/AudioLevelMeter.h"
#include "engine/RealtimeGain.h"
#include "engine/TapIOBlock.h"
#include "support/AllocationTrap.h"

namespace tembrel {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- design

struct DesignCase {
    const char* name;
    TapControl::Record actual;
    std::array<double, 5> expected;  // six significant digits
};

TEST(TapControlDesign, ReferenceCoefficientsAt48000) {
    const DesignCase cases[] = {
        {"bass +6", TapControl::lowShelf(120, 6, 48000), {1.00386, -1.98122, 0.977706, -1.98131, 0.981482}},
        {"treble -6", TapControl::highShelf(8000, -6, 48000), {0.636266, -0.275828, 0.130429, -0.79462, 0.285487}},
        {"voice +3", TapControl::peaking(2500, 3, 1, 48000), {1.04914, -1.66826, 0.712618, -1.66826, 0.761759}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < 5; ++i) {
            const double e = c.expected[i];
            const double halfUnitOfSixthDigit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(e))) - 5);
            EXPECT_NEAR(c.actual[i], e, halfUnitOfSixthDigit) << c.name << " coefficient " << i;
        }
    }
}

TEST(TapControlDesign, SampleRateFallsBackTo48000WhenNotPositive) {
    const struct {
        double given, expected;
    } cases[] = {{0.0, 48000}, {-44100.0, 48000}, {std::nan(""), 48000}, {44100.0, 44100}};
    for (const auto& c : cases) EXPECT_EQ(TapControl(c.given).sampleRate, c.expected) << "given " << c.given;
}

// ---------------------------------------------------------------- helpers

void fill(OwnedAudioBufferList& list, std::size_t buffer, float value) {
    auto& s = list.samples(buffer);
    std::fill(s.begin(), s.end(), value);
}

// A signal with some motion so that every filter stage leaves memory behind.
std::vector<float> signal(std::size_t frames) {
    std::vector<float> v(frames);
    for (std::size_t f = 0; f < frames; ++f) v[f] = 0.6f * std::sin(0.05f * static_cast<float>(f)) + 0.2f;
    return v;
}

// Writes the same signal into every channel of an interleaved buffer.
void fillChannels(OwnedAudioBufferList& list, std::size_t buffer, std::uint32_t channels, const std::vector<float>& s) {
    auto& samples = list.samples(buffer);
    for (std::size_t f = 0; f < s.size(); ++f)
        for (std::uint32_t c = 0; c < channels; ++c) samples[f * channels + c] = s[f];
}

std::vector<float> memory(const TapControl& tap) {
    std::vector<float> m;
    for (const auto& z : tap.state) m.push_back(z.load());
    return m;
}

bool channelTouched(const TapControl& tap, int g) {
    for (int i = 0; i < 6; ++i)
        if (tap.state[static_cast<std::size_t>(g * 6 + i)].load() != 0.0f) return true;
    return false;
}

TapControl::Record stageOf(const TapControl& tap, int bank, int stage) {
    TapControl::Record r;
    for (int i = 0; i < 5; ++i) r[static_cast<std::size_t>(i)] = tap.coefficients[static_cast<std::size_t>((bank * 3 + stage) * 5 + i)].load();
    return r;
}

class TapControlTest : public ::testing::Test {
protected:
    void SetUp() override { AudioLevelMeter::shared().take(); }

    // The signal of `frames` frames through the given stages, as one channel from silence.
    std::vector<float> filtered(const std::vector<float>& s, float scale, float bass, float treble, float voice) {
        reference::ReferenceBiquad ref;
        ref.coefficients = {TapControl::lowShelf(120, bass, 48000), TapControl::highShelf(8000, treble, 48000),
                            TapControl::peaking(2500, voice, 1, 48000)};
        for (std::size_t i = 0; i < 3; ++i)
            if ((i == 0 && bass == 0) || (i == 1 && treble == 0) || (i == 2 && voice == 0))
                ref.coefficients[i] = TapControl::identity;
        std::vector<float> out(s.size());
        ref.process(s.data(), out.data(), s.size(), 1, scale, true);
        return out;
    }

    TapControl tap{48000.0};
};

// ---------------------------------------------------------------- duck ramp

TEST_F(TapControlTest, DuckGlidesFifteenPercentOfTheWayPerCycle) {
    OwnedAudioBufferList in({1}, 1), out({1}, 1);
    fill(in, 0, 1.0f);
    tap.duckTarget = 0.3f;
    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_FLOAT_EQ(tap.duckCurrent.load(), 0.895f);
    EXPECT_FLOAT_EQ(out.samples(0)[0], 0.895f);  // the cycle uses the advanced factor
    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_FLOAT_EQ(tap.duckCurrent.load(), 0.80575f);
    for (int k = 3; k <= 20; ++k) {
        tap.process(in.list(), out.list(), 1.0f);
        EXPECT_NEAR(tap.duckCurrent.load(), 0.3 + 0.7 * std::pow(0.85, k), 1e-6) << k;
    }
    tap.duckTarget = 1.0f;
    const float before = tap.duckCurrent.load();
    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_FLOAT_EQ(tap.duckCurrent.load(), before + (1.0f - before) * 0.15f);
}

TEST_F(TapControlTest, ScaleIsDuckTimesTheProductOfMasterAndAppGain) {
    // Values for which the three ways to order the product round differently.
    const float master = 0.75f, gain = 1.7f;
    OwnedAudioBufferList in({1}, 1), out({1}, 1);
    fill(in, 0, 1.0f);
    tap.gain = gain;
    tap.duckTarget = 0.3f;
    tap.process(in.list(), out.list(), master);
    const float duck = tap.duckCurrent.load();
    ASSERT_NE(duck * (master * gain), (duck * master) * gain);
    ASSERT_NE(duck * (master * gain), (duck * gain) * master);
    EXPECT_EQ(out.samples(0)[0], duck * (master * gain));
}

// ---------------------------------------------------------------- EQ states

TEST_F(TapControlTest, BanksAlternateAndMemoryIsZeroedOnlyWhenSwitchedOn) {
    const auto s = signal(64);
    OwnedAudioBufferList in({1}, 64), out({1}, 64);
    fillChannels(in, 0, 1, s);

    tap.updateEQ(6, 0, 0);
    EXPECT_EQ(tap.activeBank.load(), 1);
    EXPECT_TRUE(tap.eqEnabled.load());
    EXPECT_EQ(stageOf(tap, 1, 0), TapControl::lowShelf(120, 6, 48000));
    EXPECT_EQ(stageOf(tap, 1, 1), TapControl::identity);
    EXPECT_EQ(stageOf(tap, 1, 2), TapControl::identity);
    for (int st = 0; st < 3; ++st) EXPECT_EQ(stageOf(tap, 0, st), TapControl::identity);

    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_EQ(out.samples(0), filtered(s, 1.0f, 6, 0, 0));
    const auto afterFirst = memory(tap);
    ASSERT_TRUE(channelTouched(tap, 0));

    tap.updateEQ(0, -6, 0);  // on → on: bank flips, memory kept
    EXPECT_EQ(tap.activeBank.load(), 0);
    EXPECT_EQ(stageOf(tap, 0, 1), TapControl::highShelf(8000, -6, 48000));
    EXPECT_EQ(memory(tap), afterFirst);

    tap.updateEQ(0, 0, 3);
    EXPECT_EQ(tap.activeBank.load(), 1);
    EXPECT_EQ(stageOf(tap, 1, 0), TapControl::identity);
    EXPECT_EQ(stageOf(tap, 1, 2), TapControl::peaking(2500, 3, 1, 48000));
    EXPECT_EQ(memory(tap), afterFirst);

    tap.updateEQ(0, 0, 0);  // on → off: only the flag changes
    EXPECT_FALSE(tap.eqEnabled.load());
    EXPECT_EQ(tap.activeBank.load(), 1);
    EXPECT_EQ(stageOf(tap, 1, 2), TapControl::peaking(2500, 3, 1, 48000));
    EXPECT_EQ(memory(tap), afterFirst);

    tap.process(in.list(), out.list(), 0.5f);  // EQ off: exactly input × scale
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(out.samples(0)[i], s[i] * 0.5f);
    EXPECT_EQ(memory(tap), afterFirst);

    tap.updateEQ(6, 0, 0);  // off → on: memory zeroed
    EXPECT_EQ(tap.activeBank.load(), 0);
    for (float z : memory(tap)) EXPECT_EQ(z, 0.0f);
}

TEST(TapControlWriteStage, WritesOnlyInsideTheBanks) {
    const TapControl::Record marker{7, 7, 7, 7, 7};
    const struct {
        int bank, stage;
    } outside[] = {{2, 0}, {0, 3}, {1, 3}, {-1, 2}, {0, -1}, {1000000, 0}, {0, -1000000}};
    for (const auto& c : outside) {
        SCOPED_TRACE(testing::Message() << "bank " << c.bank << " stage " << c.stage);
        TapControl t(48000);
        t.writeStage(marker, c.bank, c.stage);
        for (int bank = 0; bank < 2; ++bank)
            for (int stage = 0; stage < 3; ++stage) EXPECT_EQ(stageOf(t, bank, stage), TapControl::identity);
        // The neighbours on either side of the coefficient array.
        for (float z : memory(t)) EXPECT_EQ(z, 0.0f);
        EXPECT_EQ(t.duckCurrent.load(), 1.0f);
        EXPECT_EQ(t.recentPeak.load(), 0.0f);
    }
    TapControl t(48000);
    t.writeStage(marker, 1, 2);
    EXPECT_EQ(stageOf(t, 1, 2), marker);
    EXPECT_EQ(stageOf(t, 1, 1), TapControl::identity);
}

TEST_F(TapControlTest, IdentityStageIsSkippedAndItsMemoryLeftAlone) {
    const auto s = signal(64);
    OwnedAudioBufferList in({1}, 64), out({1}, 64);
    fillChannels(in, 0, 1, s);
    tap.updateEQ(0, -6, 0);
    tap.state[0].store(0.25f);  // channel 0, bass stage, z1: would disturb the output if read
    tap.state[5].store(-0.5f);  // channel 0, voice stage, z2
    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_EQ(out.samples(0), filtered(s, 1.0f, 0, -6, 0));
    EXPECT_EQ(tap.state[0].load(), 0.25f);
    EXPECT_EQ(tap.state[5].load(), -0.5f);
}

TEST_F(TapControlTest, MemoryBelowTheFlushLevelIsZeroedAfterEachRun) {
    const struct {
        const char* name;
        std::uint32_t channels;
        std::size_t samples;
        float z;
        float expected;
    } cases[] = {
        {"decaying memory on silence", 1, 16, 1e-16f, 0.0f},
        {"no whole frame: flushed all the same", 4, 2, 9.9e-16f, 0.0f},
        {"no whole frame: memory above the level stays", 4, 2, 1e-14f, 1e-14f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapControl t(48000);
        t.updateEQ(6, 0, 0);
        t.state[0].store(c.z);  // channel 0, bass stage: z1 and z2
        t.state[1].store(-c.z);
        OwnedAudioBufferList in, out;
        in.addBuffer(c.channels, c.samples);
        out.addBuffer(c.channels, c.samples);
        t.process(in.list(), out.list(), 1.0f);
        EXPECT_EQ(t.state[0].load(), c.expected);
        EXPECT_EQ(t.state[1].load(), -c.expected);
    }
}

// ---------------------------------------------------------------- buffer walk

TEST_F(TapControlTest, NullOutputBufferIsSkippedAndNotCountedAsChannels) {
    OwnedAudioBufferList in({2, 2}, 16), out;
    out.addNullBuffer(2, 32);
    out.addBuffer(2, 32);
    fill(in, 0, 0.5f);
    fill(in, 1, 0.5f);
    tap.updateEQ(6, 0, 0);
    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_EQ(out.buffer(0).data, nullptr);
    EXPECT_EQ(out.buffer(0).dataByteSize, 32u * sizeof(float));
    EXPECT_TRUE(channelTouched(tap, 0));
    EXPECT_TRUE(channelTouched(tap, 1));
    EXPECT_FALSE(channelTouched(tap, 2));
    EXPECT_NE(out.samples(1)[31], 0.5f);  // filtered
}

TEST_F(TapControlTest, MissingInputBufferZeroesOutputButCountsItsChannels) {
    OwnedAudioBufferList in, out({2, 2, 2, 2}, 16);
    in.addBuffer(2, 32);
    in.addNullBuffer(2, 32);
    in.addBuffer(2, 32);  // no fourth input buffer at all
    fill(in, 0, 0.5f);
    fill(in, 2, 0.25f);
    for (std::size_t b = 0; b < 4; ++b) fill(out, b, 9.0f);
    tap.updateEQ(6, 0, 0);
    tap.process(in.list(), out.list(), 1.0f);

    for (float v : out.samples(1)) EXPECT_EQ(v, 0.0f);
    for (float v : out.samples(3)) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(channelTouched(tap, 0));
    EXPECT_FALSE(channelTouched(tap, 2));
    EXPECT_FALSE(channelTouched(tap, 3));
    EXPECT_TRUE(channelTouched(tap, 4));  // third buffer: channels 4 and 5
    EXPECT_TRUE(channelTouched(tap, 5));
    EXPECT_FALSE(channelTouched(tap, 6));
}

TEST_F(TapControlTest, ShortInputZeroesTheTailAndPeaksOverTheCopiedPart) {
    OwnedAudioBufferList in, out;
    in.addBuffer(1, 256);
    out.addBuffer(1, 512);
    fill(in, 0, 0.5f);
    in.samples(0)[100] = -0.6f;
    fill(out, 0, 5.0f);  // stale data the peak must not see
    tap.process(in.list(), out.list(), 1.0f);
    for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(out.samples(0)[i], in.samples(0)[i]);
    for (std::size_t i = 256; i < 512; ++i) ASSERT_EQ(out.samples(0)[i], 0.0f) << i;
    EXPECT_EQ(tap.recentPeak.load(), 0.6f);
    EXPECT_EQ(AudioLevelMeter::shared().take(), 0.6f);
}

TEST_F(TapControlTest, OnlyTheFirstEightChannelsOfTheListAreFiltered) {
    constexpr std::size_t frames = 64;
    const auto s = signal(frames);
    const auto expected = filtered(s, 0.5f, 6, -6, 3);

    const struct {
        const char* name;
        std::vector<std::uint32_t> layout;
    } cases[] = {{"one buffer of 10 channels", {10}}, {"two buffers of 6 channels", {6, 6}}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapControl t(48000);
        t.updateEQ(6, -6, 3);
        OwnedAudioBufferList in(c.layout, frames), out(c.layout, frames);
        for (std::size_t b = 0; b < c.layout.size(); ++b) fillChannels(in, b, c.layout[b], s);
        t.process(in.list(), out.list(), 0.5f);

        int g = 0;
        for (std::size_t b = 0; b < c.layout.size(); ++b) {
            const std::uint32_t ch = c.layout[b];
            for (std::uint32_t k = 0; k < ch; ++k, ++g) {
                for (std::size_t f = 0; f < frames; ++f) {
                    const float v = out.samples(b)[f * ch + k];
                    if (g < 8)
                        ASSERT_EQ(v, expected[f]) << "channel " << g << " frame " << f;
                    else
                        ASSERT_EQ(v, s[f] * 0.5f) << "channel " << g << " frame " << f;
                }
            }
        }
        for (int m = 0; m < 8; ++m) EXPECT_TRUE(channelTouched(t, m)) << m;
    }
}

// ---------------------------------------------------------------- mute, meter, mend

TEST_F(TapControlTest, MutedCycleOutputsSilenceAndLeavesFiltersAndPeaksAlone) {
    OwnedAudioBufferList in({2}, 32), out({2}, 32);
    fillChannels(in, 0, 2, signal(32));
    tap.updateEQ(6, -6, 3);
    tap.process(in.list(), out.list(), 1.0f);
    const auto filterMemory = memory(tap);
    tap.recentPeak = 0.0f;
    AudioLevelMeter::shared().take();

    in.samples(0)[3] = nan;
    in.samples(0)[7] = inf;
    fill(out, 0, 7.0f);
    tap.isMuted = true;
    tap.duckTarget = 0.3f;
    tap.process(in.list(), out.list(), 1.0f);

    for (float v : out.samples(0)) ASSERT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(tap.duckCurrent.load(), 0.895f);
    EXPECT_EQ(memory(tap), filterMemory);
    EXPECT_EQ(tap.recentPeak.load(), 0.0f);
    EXPECT_EQ(AudioLevelMeter::shared().take(), 0.0f);
}

TEST_F(TapControlTest, MeterReceivesPeaksLimitedToOneAndSkipsWhenBusy) {
    OwnedAudioBufferList in({1}, 8), out({1}, 8);
    fill(in, 0, 1.7f);
    tap.recentPeak = 0.5f;
    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_EQ(tap.recentPeak.load(), 1.7f);
    EXPECT_EQ(AudioLevelMeter::shared().take(), 1.0f);

    fill(in, 0, 0.4f);
    {
        std::lock_guard holder(AudioLevelMeter::shared().lock());
        tap.process(in.list(), out.list(), 1.0f);  // must not wait for the holder
    }
    EXPECT_EQ(AudioLevelMeter::shared().take(), 0.0f);
    EXPECT_EQ(tap.recentPeak.load(), 1.7f);
}

TEST_F(TapControlTest, NonFiniteSampleDoesNotPoisonLaterCycles) {
    for (float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        TapControl t(48000);
        t.updateEQ(6, -6, 3);
        OwnedAudioBufferList in({2}, 64), out({2}, 64);
        fillChannels(in, 0, 2, signal(64));
        in.samples(0)[2 * 10] = bad;  // channel 0, frame 10
        t.process(in.list(), out.list(), 1.0f);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(t.state[i].load(), 0.0f) << i;  // channel 0 started over
        EXPECT_TRUE(channelTouched(t, 1));
        for (std::size_t i = 6; i < 12; ++i) EXPECT_TRUE(std::isfinite(t.state[i].load()));

        fillChannels(in, 0, 2, signal(64));
        t.process(in.list(), out.list(), 1.0f);
        for (float v : out.samples(0)) ASSERT_TRUE(std::isfinite(v));
    }
}

// ---------------------------------------------------------------- real-time rules

TEST_F(TapControlTest, ProcessDoesNotAllocate) {
    OwnedAudioBufferList in({2, 2, 6}, 512), out({2, 2, 6}, 512);
    for (std::size_t b = 0; b < 3; ++b) fillChannels(in, b, b == 2 ? 6 : 2, signal(512));
    tap.updateEQ(6, -6, 3);
    tap.duckTarget = 0.3f;
    auto control = std::make_shared<TapControl>(48000);
    control->updateEQ(3, 0, 0);
    const TapIOBlock block{control, std::make_shared<RealtimeGain>()};
    const AudioTimeStamp now;

    test::AllocationTrap trap;
    for (int cycle = 0; cycle < 4; ++cycle) {
        tap.process(in.list(), out.list(), 1.0f);
        block(now, in.list(), now, out.list(), now);
    }
    EXPECT_EQ(trap.count(), 0u);
}

}  // namespace
}  // namespace tembrel
