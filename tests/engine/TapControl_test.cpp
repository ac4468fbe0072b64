/*
 * Tests TapControl in two parts. The first covers its coefficient design functions, checked
 * against six-digit reference values and for pole stability over a wide range of sample rates. The
 * second covers process: the duck ramp, the order of the gain product, bank switching and filter
 * memory in updateEQ, the walk over input and output buffers, mute, the level meter, non-finite
 * input and allocation. The helpers read TapControl's flat arrays directly. state holds six floats
 * per channel (three stages of two values each), and coefficients hold five per stage, with three
 * stages per bank and two banks. AudioLevelMeter::shared() is shared by every test, so tests drain
 * it with take() to keep one test's peaks out of another's.
 */
#include "engine/taps/TapControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "bench/ReferenceBiquad.h"
#include "engine/devices/AudioLevelMeter.h"
#include "engine/taps/RealtimeGain.h"
#include "engine/taps/TapIOBlock.h"
#include "support/AllocationTrap.h"

namespace tembrel {
namespace {

// Used to plant non-finite samples in the input.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- design

struct DesignCase {
    const char* name;
    TapControl::Record actual;
    std::array<double, 5> expected;  // six significant digits
};

// The last two entries of a record are a1 and a2, which poleRadius also reads at indices 3 and 4.
TEST(TapControlDesign, ReferenceCoefficientsAt48000) {
    const DesignCase cases[] = {
        {"bass +6", TapControl::lowShelf(120, 6, 48000), {1.00386, -1.98122, 0.977706, -1.98131, 0.981482}},
        {"treble -6", TapControl::highShelf(8000, -6, 48000), {0.636266, -0.275828, 0.130429, -0.79462, 0.285487}},
        {"voice +3", TapControl::peaking(2500, 3, 1, 48000), {1.04914, -1.66826, 0.712618, -1.66826, 0.761759}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < 5; ++i) {
            const double e = c.expected[i];
            // The tolerance is half a unit in the sixth significant digit. For e = -1.98122,
            // floor(log10 1.98122) = 0, so the tolerance is 0.5e-5. For e = 0.130429, floor(log10)
            // = -1, giving 0.5e-6.
            const double halfUnitOfSixthDigit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(e))) - 5);
            EXPECT_NEAR(c.actual[i], e, halfUnitOfSixthDigit) << c.name << " coefficient " << i;
        }
    }
}

TEST(TapControlDesign, SampleRateFallsBackTo48000WhenNotPositive) {
    const struct {
        double given, expected;
    } cases[] = {{0.0, 48000}, {-44100.0, 48000}, {std::nan(""), 48000}, {44100.0, 44100}};
    // NaN fails every comparison with zero, so it falls back as well. A positive rate such as
    // 44100 is kept exactly.
    for (const auto& c : cases) EXPECT_EQ(TapControl(c.given).sampleRate, c.expected) << "given " << c.given;
}

// ---------------------------------------------------------------- stability

// The largest magnitude of the two poles of z² + a1·z + a2, in double.
double poleRadius(const TapControl::Record& r) {
    const double a1 = static_cast<double>(r[3]);
    const double a2 = static_cast<double>(r[4]);
    const double disc = a1 * a1 - 4.0 * a2;
    // The poles form a complex conjugate pair of equal magnitude whose product is a2, so each has
    // radius sqrt(a2).
    if (disc < 0) return std::sqrt(a2);
    const double root = std::sqrt(disc);
    // With real roots, the two poles can differ in magnitude, so the larger one decides stability.
    return std::max(std::fabs((-a1 + root) / 2.0), std::fabs((-a1 - root) / 2.0));
}

// Every device rate the hardware reports, the rates around twice each band's
// frequency, and a sweep in between.
std::vector<double> deviceRates() {
    std::vector<double> rates{8000,  11025, 12000, 16000,  22050,  24000,  32000,
                              44100, 48000, 64000, 88200, 96000, 176400, 192000};
    // A 1 Hz sweep around 16000, where the 8000 Hz treble shelf moves from the Nyquist frequency
    // to just below it.
    for (double r = 15990; r <= 16010; r += 1) rates.push_back(r);
    // A coarse sweep in steps of 97 Hz from 8000 to 192000.
    for (double r = 8000; r <= 192000; r += 97) rates.push_back(r);
    return rates;
}

std::vector<float> gainSteps(float low, float high) {
    std::vector<float> gains;
    // Stepping by 0.5 is exact in float, so -12 to 12 gives exactly 49 gains with both ends
    // included.
    for (float g = low; g <= high; g += 0.5f) gains.push_back(g);
    return gains;
}

struct Band {
    const char* name;
    double frequency;
    std::vector<float> gains;
    TapControl::Record (*design)(double frequency, double gain, double rate);
};

// All three bands share one design signature. Voice goes through a lambda that fixes peaking's
// third argument to 1.
std::vector<Band> bands() {
    return {{"bass", 120, gainSteps(-12, 12), TapControl::lowShelf},
            {"treble", 8000, gainSteps(-12, 12), TapControl::highShelf},
            {"voice", 2500, gainSteps(0, 9), [](double f, double g, double r) { return TapControl::peaking(f, g, 1, r); }}};
}

TEST(TapControlStability, EveryStageHasItsPolesInsideTheUnitCircleAtEveryRate) {
    const auto rates = deviceRates();
    for (const Band& band : bands()) {
        std::vector<float> gains = band.gains;
        gains.insert(gains.end(), {-24.0f, 24.0f});  // beyond the controls: the engine applies what it is given
        for (double rate : rates) {
            for (float gain : gains) {
                const TapControl::Record r = band.design(band.frequency, static_cast<double>(gain), rate);
                // A non-finite coefficient is reported on its own, naming the band, gain and rate,
                // before the pole check.
                for (float c : r) ASSERT_TRUE(std::isfinite(c)) << band.name << " " << gain << " dB at " << rate;
                ASSERT_LT(poleRadius(r), 1.0) << band.name << " " << gain << " dB at " << rate;
            }
        }
    }
}

// The treble shelf is at 8000 Hz, so at rates up to 16000 it is not below Nyquist and highShelf
// must return the identity record at any gain.
TEST(TapControlStability, ABandNotBelowTheNyquistFrequencyOrUnstableIsTheIdentityStage) {
    const struct {
        double rate;
        float treble;
        bool designed;
    } shelves[] = {
        {8000, -12, false},  {8000, 12, false},  {11025, -12, false}, {11025, 0.5f, false}, {11025, 12, false},
        {12000, -6, false},  {12000, 12, false}, {16000, -12, false}, {16000, 12, false},
        // Just above: −12 dB is stable; at +12 dB rounding to float puts a pole on the unit circle.
        {16001, -12, true},  {16001, 12, false}, {16002, 12, true},   {22050, -12, true},   {48000, 12, true},
    };
    for (const auto& c : shelves) {
        // "Designed" means the whole record differs from identity.
        EXPECT_EQ(TapControl::highShelf(8000, static_cast<double>(c.treble), c.rate) != TapControl::identity,
                  c.designed)
            << c.treble << " dB at " << c.rate;
    }

    // Every rate here is at most 16000, so treble can never be designed at them.
    for (double rate : {8000.0, 11025.0, 12000.0, 16000.0}) {
        SCOPED_TRACE(rate);
        // The bands below Nyquist are designed at every one of these rates.
        EXPECT_NE(TapControl::lowShelf(120, 6, rate), TapControl::identity);
        EXPECT_NE(TapControl::peaking(2500, 3, 1, rate), TapControl::identity);

        // Treble alone where it cannot be designed: the output is exactly input × scale.
        TapControl tap(rate);
        // Bass and voice at 0 and treble that cannot be designed leave only identity stages. The
        // exact ASSERT_EQ below holds only if none of them does any arithmetic on the samples.
        tap.updateEQ(0, 12, 0);
        OwnedAudioBufferList in({2}, 256), out({2}, 256);
        auto& samples = in.samples(0);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(0.7f * static_cast<float>(i)) * (i % 2 ? 1.0f : -1.0f);
        for (int cycle = 0; cycle < 4; ++cycle) {
            tap.process(in.list(), out.list(), 0.7f);
            for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(out.samples(0)[i], samples[i] * 0.7f) << i;
        }
    }
    // Drains the shared meter so this test's peaks do not reach the next test.
    AudioLevelMeter::shared().take();
}

// One second of audio at each low device rate, through every combination of
// extreme gains: the output peak stays within the input's peak × the scale ×
// each band's largest gain, with a factor 2 for the overshoot of a shelf or
// peak on a worst-case signal (these designs' impulse responses sum to less
// than twice their largest gain). An unstable stage leaves this bound within
// a few cycles.
TEST(TapControlStability, OutputStaysBoundedAtLowDeviceRates) {
    constexpr std::size_t frames = 512;
    constexpr float scale = 0.9f;
    const struct {
        float bass, treble, voice;
    } settings[] = {{12, 12, 9}, {-12, 12, 0}, {12, -12, 9}, {0, 12, 0}, {0, -12, 0}, {-12, -12, 9}, {0, 0.5f, 0.5f}};
    const struct {
        const char* name;
        float (*sample)(std::size_t frame, double rate);
    } signals[] = {
        {"noise", [](std::size_t f, double) { return static_cast<float>((f * 2654435761u) % 2001) / 1000.0f - 1.0f; }},
        {"Nyquist", [](std::size_t f, double) { return f % 2 ? 1.0f : -1.0f; }},
        {"square 50 Hz", [](std::size_t f, double rate) { return std::fmod(static_cast<double>(f) * 100.0 / rate, 2.0) < 1.0 ? 1.0f : -1.0f; }},
        {"clicks", [](std::size_t f, double) { return f % 331 == 0 ? 1.0f : 0.0f; }},
    };
    // Cuts are clamped to 1, so they never shrink the bound. For example, EQ {0, -12, 0} gives a
    // bound of 0.9 × 2 = 1.8.
    const auto linear = [](float dB) { return std::max(1.0f, std::pow(10.0f, dB / 20.0f)); };

    for (double rate : {8000.0, 11025.0, 12000.0, 16000.0}) {
        for (const auto& eq : settings) {
            // For EQ {12, 12, 9}: 0.9 × 3.98 × 3.98 × 2.82 × 2 ≈ 80.4.
            const float bound = scale * linear(eq.bass) * linear(eq.treble) * linear(eq.voice) * 2.0f;
            for (const auto& sig : signals) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << sig.name << ", EQ " << eq.bass << "/" << eq.treble
                                                << "/" << eq.voice);
                TapControl tap(rate);
                tap.updateEQ(eq.bass, eq.treble, eq.voice);
                OwnedAudioBufferList in({2}, frames), out({2}, frames);
                float peak = 0.0f;
                std::size_t frame = 0;
                // Runs cycles until at least one second is covered. At 8000 Hz that is 16 cycles
                // of 512 frames, which is 8192 frames.
                for (std::size_t cycle = 0; cycle * frames < static_cast<std::size_t>(rate); ++cycle) {
                    auto& samples = in.samples(0);
                    for (std::size_t f = 0; f < frames; ++f, ++frame)
                        samples[2 * f] = samples[2 * f + 1] = sig.sample(frame, rate);
                    tap.process(in.list(), out.list(), scale);  // the input's peak is 1
                    for (float v : out.samples(0)) {
                        ASSERT_TRUE(std::isfinite(v)) << "cycle " << cycle;
                        peak = std::max(peak, std::fabs(v));
                    }
                }
                EXPECT_LE(peak, bound);
                // Guards against a silent output, which would pass the bound trivially.
                EXPECT_GT(peak, 0.0f);
            }
        }
    }
    AudioLevelMeter::shared().take();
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

// A channel's six memory floats start at g * 6; channel 2 covers indices 12 to 17. Any nonzero
// value shows that the engine ran a stage on that channel.
bool channelTouched(const TapControl& tap, int g) {
    for (int i = 0; i < 6; ++i)
        if (tap.state[static_cast<std::size_t>(g * 6 + i)].load() != 0.0f) return true;
    return false;
}

// The same flat layout as in process: bank 1, stage 2, coefficient 4 is (3 + 2) * 5 + 4 = 29.
TapControl::Record stageOf(const TapControl& tap, int bank, int stage) {
    TapControl::Record r;
    for (int i = 0; i < 5; ++i) r[static_cast<std::size_t>(i)] = tap.coefficients[static_cast<std::size_t>((bank * 3 + stage) * 5 + i)].load();
    return r;
}

class TapControlTest : public ::testing::Test {
protected:
    // Drains the shared meter so each test starts from an empty reading.
    void SetUp() override { AudioLevelMeter::shared().take(); }

    // The signal of `frames` frames through the given stages, as one channel from silence.
    std::vector<float> filtered(const std::vector<float>& s, float scale, float bass, float treble, float voice) {
        reference::ReferenceBiquad ref;
        ref.coefficients = {TapControl::lowShelf(120, static_cast<double>(bass), 48000),
                            TapControl::highShelf(8000, static_cast<double>(treble), 48000),
                            TapControl::peaking(2500, static_cast<double>(voice), 1, 48000)};
        // A band at 0 dB becomes the identity record, matching what updateEQ writes for it
        // (checked in the bank test below).
        for (std::size_t i = 0; i < 3; ++i)
            if ((i == 0 && bass == 0) || (i == 1 && treble == 0) || (i == 2 && voice == 0))
                ref.coefficients[i] = TapControl::identity;
        std::vector<float> out(s.size());
        // A single channel from zero memory, so the result matches the engine only on its first
        // run after the EQ is switched on.
        ref.process(s.data(), out.data(), s.size(), 1, scale, true);
        return out;
    }

    // Starts with EQ off and all memory zero until a test calls updateEQ.
    TapControl tap{48000.0};
};

// ---------------------------------------------------------------- duck ramp

TEST_F(TapControlTest, DuckGlidesFifteenPercentOfTheWayPerCycle) {
    // duckCurrent starts at 1. Each cycle it moves 15% of the way to the target: 1 + (0.3 - 1) ×
    // 0.15 = 0.895, then 0.895 - 0.595 × 0.15 = 0.80575.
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
        // The closed form after k cycles is target + (start - target) × 0.85^k.
        EXPECT_NEAR(tap.duckCurrent.load(), 0.3 + 0.7 * std::pow(0.85, k), 1e-6) << k;
    }
    tap.duckTarget = 1.0f;
    const float before = tap.duckCurrent.load();
    tap.process(in.list(), out.list(), 1.0f);
    // Rising back toward 1 uses the same 15% step.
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
    // Guards that the chosen values really tell the orderings apart; otherwise the exact check
    // below would prove nothing about the order.
    ASSERT_NE(duck * (master * gain), (duck * master) * gain);
    ASSERT_NE(duck * (master * gain), (duck * gain) * master);
    EXPECT_EQ(out.samples(0)[0], duck * (master * gain));
}

// ---------------------------------------------------------------- EQ states

TEST_F(TapControlTest, BanksAlternateAndMemoryIsZeroedOnlyWhenSwitchedOn) {
    const auto s = signal(64);
    OwnedAudioBufferList in({1}, 64), out({1}, 64);
    fillChannels(in, 0, 1, s);

    // The first updateEQ writes bank 1 and makes it active, leaving bank 0 as identity stages.
    // Each later enabling call writes the other bank and switches to it.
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
    // The "memory kept" checks below are meaningful only if the first run left nonzero memory.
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

    // This flips the bank again, 1 to 0, even though the on to off change left it alone.
    tap.updateEQ(6, 0, 0);  // off → on: memory zeroed
    EXPECT_EQ(tap.activeBank.load(), 0);
    for (float z : memory(tap)) EXPECT_EQ(z, 0.0f);
}

// Out-of-range bank or stage indices must write nothing: not the coefficients, and not the state,
// duckCurrent or recentPeak nearby. The marker value of 7 cannot be confused with identity.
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

// The planted bass z1 and voice z2 would change the output if those identity stages ran, and
// running them would overwrite the values.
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

// The cases bracket the flush level: 9.9e-16 is flushed and 1e-14 is kept.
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
        // Four channels with two samples is less than one frame, so no filtering runs, yet the
        // flush still applies.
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
    // A null output buffer is left null with its declared size.
    EXPECT_EQ(out.buffer(0).data, nullptr);
    EXPECT_EQ(out.buffer(0).dataByteSize, 32u * sizeof(float));
    // Channels 0 and 1 are the second output buffer, so the null buffer used no channel slots.
    EXPECT_TRUE(channelTouched(tap, 0));
    EXPECT_TRUE(channelTouched(tap, 1));
    EXPECT_FALSE(channelTouched(tap, 2));
    // The last sample is channel 1 at frame 15. A constant 0.5 through the +6 dB bass shelf
    // differs from 0.5 there.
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

    // A null input and an absent input both zero the matching output, even though it was prefilled
    // with 9.
    for (float v : out.samples(1)) EXPECT_EQ(v, 0.0f);
    for (float v : out.samples(3)) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(channelTouched(tap, 0));
    // The missing buffers still take channel slots 2–3 and 6–7, but their memory stays untouched.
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
    // With EQ off and scale 1, the copied part is exact.
    for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(out.samples(0)[i], in.samples(0)[i]);
    for (std::size_t i = 256; i < 512; ++i) ASSERT_EQ(out.samples(0)[i], 0.0f) << i;
    // The peak is the magnitude over the copied 256 samples only, so -0.6 gives 0.6 and the stale
    // 5.0 in the tail is never seen.
    EXPECT_EQ(tap.recentPeak.load(), 0.6f);
    EXPECT_EQ(AudioLevelMeter::shared().take(), 0.6f);
}

TEST_F(TapControlTest, OnlyTheFirstEightChannelsOfTheListAreFiltered) {
    constexpr std::size_t frames = 64;
    const auto s = signal(frames);
    // Every channel carries the same signal from silence, so one reference output serves all
    // filtered channels.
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

        // g counts channels across buffers. In the two-buffer case, channels 2 to 5 of the second
        // buffer are g 8 to 11.
        int g = 0;
        for (std::size_t b = 0; b < c.layout.size(); ++b) {
            const std::uint32_t ch = c.layout[b];
            for (std::uint32_t k = 0; k < ch; ++k, ++g) {
                for (std::size_t f = 0; f < frames; ++f) {
                    const float v = out.samples(b)[f * ch + k];
                    // Channels past the eighth still get the scale, just no filtering.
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
    // Clears the peak and the meter so that only the muted cycle's contribution is measured.
    tap.recentPeak = 0.0f;
    AudioLevelMeter::shared().take();

    // The non-finite samples must not reach the output, the memory or the peak while muted.
    in.samples(0)[3] = nan;
    in.samples(0)[7] = inf;
    fill(out, 0, 7.0f);
    tap.isMuted = true;
    tap.duckTarget = 0.3f;
    tap.process(in.list(), out.list(), 1.0f);

    for (float v : out.samples(0)) ASSERT_EQ(v, 0.0f);
    // The duck still advances while muted; this is the same first step as in the duck test, since
    // duckCurrent was still 1.
    EXPECT_FLOAT_EQ(tap.duckCurrent.load(), 0.895f);
    EXPECT_EQ(memory(tap), filterMemory);
    EXPECT_EQ(tap.recentPeak.load(), 0.0f);
    EXPECT_EQ(AudioLevelMeter::shared().take(), 0.0f);
}

// recentPeak keeps the maximum, 0.5 then 1.7, while the meter receives the peak limited to 1.
TEST_F(TapControlTest, MeterReceivesPeaksLimitedToOneAndSkipsWhenBusy) {
    OwnedAudioBufferList in({1}, 8), out({1}, 8);
    fill(in, 0, 1.7f);
    tap.recentPeak = 0.5f;
    tap.process(in.list(), out.list(), 1.0f);
    EXPECT_EQ(tap.recentPeak.load(), 1.7f);
    EXPECT_EQ(AudioLevelMeter::shared().take(), 1.0f);

    fill(in, 0, 0.4f);
    {
        // Holds the meter's lock so that process finds it busy; the 0.4 peak is dropped rather
        // than queued.
        std::lock_guard holder(AudioLevelMeter::shared().lock());
        tap.process(in.list(), out.list(), 1.0f);  // must not wait for the holder
    }
    EXPECT_EQ(AudioLevelMeter::shared().take(), 0.0f);
    // recentPeak stays 1.7 because 0.4 is lower, not because the update was skipped.
    EXPECT_EQ(tap.recentPeak.load(), 1.7f);
}

// Each case uses a twin TapControl whose input has 0 where the bad sample is. Equal output, memory
// and peak show that the bad sample was replaced by 0 before filtering and peak tracking.
TEST_F(TapControlTest, NonFiniteInputSampleCountsAsSilenceAndPoisonsNothing) {
    struct Case {
        const char* what;
        float bad;
        bool eq;
    };
    const Case cases[] = {{"NaN, EQ on", nan, true},      {"+inf, EQ on", inf, true},   {"-inf, EQ on", -inf, true},
                          {"NaN, EQ off", nan, false},    {"+inf, EQ off", inf, false}, {"-inf, EQ off", -inf, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same tap fed the same input with a 0 where the bad sample is.
        TapControl t(48000), expected(48000);
        if (c.eq) {
            t.updateEQ(6, -6, 3);
            expected.updateEQ(6, -6, 3);
        }
        OwnedAudioBufferList in({2}, 64), zeroed({2}, 64), out({2}, 64), expectedOut({2}, 64);
        fillChannels(in, 0, 2, signal(64));
        fillChannels(zeroed, 0, 2, signal(64));
        in.samples(0)[2 * 10] = c.bad;  // channel 0, frame 10
        zeroed.samples(0)[2 * 10] = 0.0f;

        // The second cycle feeds clean input through the memory the first cycle left, so any
        // poisoning would show there.
        for (int cycle = 0; cycle < 2; ++cycle) {
            t.process(in.list(), out.list(), 0.8f);
            expected.process(zeroed.list(), expectedOut.list(), 0.8f);
            for (float v : out.samples(0)) ASSERT_TRUE(std::isfinite(v)) << "cycle " << cycle;
            EXPECT_EQ(out.samples(0), expectedOut.samples(0)) << "cycle " << cycle;
            EXPECT_EQ(memory(t), memory(expected)) << "cycle " << cycle;
            EXPECT_EQ(t.recentPeak.load(), expected.recentPeak.load());
            fillChannels(in, 0, 2, signal(64));
            fillChannels(zeroed, 0, 2, signal(64));
        }
        // Shows the filter actually ran on the channel with the bad sample.
        if (c.eq) {
            EXPECT_TRUE(channelTouched(t, 0));
        }
    }
    AudioLevelMeter::shared().take();
}

// ---------------------------------------------------------------- real-time rules

TEST_F(TapControlTest, ProcessDoesNotAllocate) {
    // Buffers of 2, 2 and 6 channels make 10 channels, so the eight-channel limit path is
    // exercised too.
    OwnedAudioBufferList in({2, 2, 6}, 512), out({2, 2, 6}, 512);
    for (std::size_t b = 0; b < 3; ++b) fillChannels(in, b, b == 2 ? 6 : 2, signal(512));
    tap.updateEQ(6, -6, 3);
    tap.duckTarget = 0.3f;
    auto control = std::make_shared<TapControl>(48000);
    control->updateEQ(3, 0, 0);
    // Also covers the TapIOBlock call path with its own TapControl and RealtimeGain.
    const TapIOBlock block{control, std::make_shared<RealtimeGain>()};
    const AudioTimeStamp now;

    // The trap must see an allocation, or the check below proves nothing.
    {
        test::AllocationTrap probe;
        // Storing the allocation through a volatile pointer keeps the new and delete observable to
        // the trap.
        void* volatile storage = ::operator new(64);
        ::operator delete(storage);
        ASSERT_EQ(probe.count(), 1u);
    }

    test::AllocationTrap trap;
    // Several cycles, so the duck ramp, reads from the EQ bank and peak updates all repeat under
    // the trap.
    for (int cycle = 0; cycle < 4; ++cycle) {
        tap.process(in.list(), out.list(), 1.0f);
        block(now, in.list(), now, out.list(), now);
    }
    EXPECT_EQ(trap.count(), 0u);
}

}  // namespace
}  // namespace tembrel
