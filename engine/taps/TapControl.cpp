#include "engine/taps/TapControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/devices/AudioLevelMeter.h"
#include "engine/taps/BiquadCascade.h"
#include "platform/dsp/VectorOps.h"

namespace tembrel {

namespace {

constexpr float duckGlide = 0.15f;
constexpr float flushBelow = 1e-15f;

// The stages of one cycle that are not identity, in order.
struct CycleStages {
    biquad::Stage coefficients[TapControl::stageCount];
    int index[TapControl::stageCount];
    int count = 0;
};

using CascadeRun = void (*)(float*, std::size_t, std::size_t, const biquad::Stage*, biquad::Lanes*, biquad::Lanes*) noexcept;

template <int StageCount, int... LaneCounts>
constexpr std::array<CascadeRun, 4> cascadeRow(std::integer_sequence<int, LaneCounts...>) {
    return {&biquad::runCascade<StageCount, LaneCounts + 1>...};
}

// [active stages − 1][channels in the group − 1]
constexpr std::array<std::array<CascadeRun, 4>, 3> cascadeRuns{
    cascadeRow<1>(std::make_integer_sequence<int, 4>{}),
    cascadeRow<2>(std::make_integer_sequence<int, 4>{}),
    cascadeRow<3>(std::make_integer_sequence<int, 4>{}),
};

// The record as the audio thread will run it, or the identity stage when that
// record would not be stable: every coefficient finite and both poles strictly
// inside the unit circle (|a2| < 1 and |a1| < 1 + a2), checked after rounding
// to float. An unstable stage grows without bound on any input.
TapControl::Record normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    const TapControl::Record r{static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b2 / a0),
                               static_cast<float>(a1 / a0), static_cast<float>(a2 / a0)};
    if (!std::all_of(r.begin(), r.end(), [](float c) { return std::isfinite(c); })) return TapControl::identity;
    const double ra1 = static_cast<double>(r[3]);
    const double ra2 = static_cast<double>(r[4]);
    if (!(std::fabs(ra2) < 1.0 && std::fabs(ra1) < 1.0 + ra2)) return TapControl::identity;
    return r;
}

// A band at or above the Nyquist frequency cannot be represented at this rate:
// the design would act on the whole band or be unstable, so it is left out.
bool belowNyquist(double frequency, double sampleRate) { return frequency < sampleRate / 2.0; }

struct ShelfTerms {
    double A, cs, twoSqrtAAlpha;
};

ShelfTerms shelfTerms(double frequency, double gainDB, double sampleRate) {
    const double A = std::pow(10.0, gainDB / 40.0);
    const double w0 = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double alpha = std::sin(w0) / 2.0 * std::numbers::sqrt2;  // shelf slope 1
    return {A, std::cos(w0), 2.0 * std::sqrt(A) * alpha};
}

}  // namespace

TapControl::TapControl(double rate) : sampleRate(rate > 0.0 ? rate : 48000.0) {
    for (int bank = 0; bank < bankCount; ++bank)
        for (int stage = 0; stage < stageCount; ++stage) writeStage(identity, bank, stage);
    for (auto& z : state) z.store(0.0f, std::memory_order_relaxed);
    for (int stage = 0; stage < stageCount; ++stage)
        std::copy(identity.begin(), identity.end(), cycleBank_ + stage * recordSize);
}

TapControl::Record TapControl::lowShelf(double frequency, double gainDB, double rate) {
    if (!belowNyquist(frequency, rate)) return identity;
    const auto [A, cs, k] = shelfTerms(frequency, gainDB, rate);
    return normalised(A * ((A + 1) - (A - 1) * cs + k), 2 * A * ((A - 1) - (A + 1) * cs),
                      A * ((A + 1) - (A - 1) * cs - k), (A + 1) + (A - 1) * cs + k, -2 * ((A - 1) + (A + 1) * cs),
                      (A + 1) + (A - 1) * cs - k);
}

TapControl::Record TapControl::highShelf(double frequency, double gainDB, double rate) {
    if (!belowNyquist(frequency, rate)) return identity;
    const auto [A, cs, k] = shelfTerms(frequency, gainDB, rate);
    return normalised(A * ((A + 1) + (A - 1) * cs + k), -2 * A * ((A - 1) + (A + 1) * cs),
                      A * ((A + 1) + (A - 1) * cs - k), (A + 1) - (A - 1) * cs + k, 2 * ((A - 1) - (A + 1) * cs),
                      (A + 1) - (A - 1) * cs - k);
}

TapControl::Record TapControl::peaking(double frequency, double gainDB, double q, double rate) {
    if (!belowNyquist(frequency, rate)) return identity;
    const double A = std::pow(10.0, gainDB / 40.0);
    const double w0 = 2.0 * std::numbers::pi * frequency / rate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double cs = std::cos(w0);
    return normalised(1 + alpha * A, -2 * cs, 1 - alpha * A, 1 + alpha / A, -2 * cs, 1 - alpha / A);
}

void TapControl::writeStage(const Record& record, int bank, int stage) {
    if (bank < 0 || bank >= bankCount || stage < 0 || stage >= stageCount) return;
    const int start = (bank * stageCount + stage) * recordSize;
    // release: a cycle that reads one of these values also sees the bank's
    // version change that came before it (see copyBank).
    for (int i = 0; i < recordSize; ++i) coefficients[start + i].store(record[i], std::memory_order_release);
}

void TapControl::updateEQ(float bass, float treble, float voice) {
    if (bass == 0.0f && treble == 0.0f && voice == 0.0f) {
        eqEnabled.store(false, std::memory_order_release);
        return;
    }
    const int target = activeBank.load(std::memory_order_relaxed) == 0 ? 1 : 0;  // only this thread writes it

    // The target bank is the one the audio thread left at the last switch, but
    // a cycle that started before that switch may still be copying it. The
    // version is odd while we write; a copy that overlaps us is discarded by the
    // audio thread, which then keeps its previous coefficients for that cycle.
    // Neither side waits.
    auto& version = bankVersion_[target];
    const std::uint32_t v = version.load(std::memory_order_relaxed);
    version.store(v + 1, std::memory_order_relaxed);  // ordered before the data by writeStage's release
    writeStage(bass == 0.0f ? identity : lowShelf(120.0, static_cast<double>(bass), sampleRate), target, 0);
    writeStage(treble == 0.0f ? identity : highShelf(8000.0, static_cast<double>(treble), sampleRate), target, 1);
    writeStage(voice == 0.0f ? identity : peaking(2500.0, static_cast<double>(voice), 1.0, sampleRate), target, 2);
    version.store(v + 2, std::memory_order_release);

    // Switching on from off starts the filters from silence. A cycle running
    // across an off-on pair can store its memory after this; the filters then
    // go on from their previous, valid memory, which is harmless.
    if (!eqEnabled.load(std::memory_order_relaxed))
        for (auto& z : state) z.store(0.0f, std::memory_order_relaxed);
    activeBank.store(target, std::memory_order_release);
    eqEnabled.store(true, std::memory_order_release);
}

bool TapControl::copyBank(int bank, float (&out)[bankSize]) const noexcept {
    const auto& version = bankVersion_[bank];
    const std::uint32_t before = version.load(std::memory_order_acquire);
    if (before & 1u) return false;
    float copy[bankSize];
    for (int i = 0; i < bankSize; ++i)
        copy[i] = coefficients[bank * bankSize + i].load(std::memory_order_acquire);
    if (version.load(std::memory_order_relaxed) != before) return false;
    std::memcpy(out, copy, sizeof copy);
    return true;
}

namespace {

void runStages(const CycleStages& stages, std::atomic<float>* state, float* samples, std::size_t count,
               std::uint32_t channels, std::size_t channelBase) noexcept {
    if (channelBase >= TapControl::memoryChannels) return;
    const std::size_t frames = count / channels;
    const std::size_t filtered = std::min<std::size_t>(channels, TapControl::memoryChannels - channelBase);
    const auto memoryIndex = [&](std::size_t channel, int stage) {
        return ((channelBase + channel) * TapControl::stageCount + static_cast<std::size_t>(stage)) * 2;
    };

    for (std::size_t first = 0; first < filtered; first += 4) {
        const std::size_t lanes = std::min<std::size_t>(4, filtered - first);
        biquad::Lanes z1[TapControl::stageCount] = {};
        biquad::Lanes z2[TapControl::stageCount] = {};
        for (int j = 0; j < stages.count; ++j) {
            for (std::size_t l = 0; l < lanes; ++l) {
                const std::size_t at = memoryIndex(first + l, stages.index[j]);
                z1[j][l] = state[at].load(std::memory_order_relaxed);
                z2[j][l] = state[at + 1].load(std::memory_order_relaxed);
            }
        }
        cascadeRuns[static_cast<std::size_t>(stages.count - 1)][lanes - 1](samples + first, frames, channels,
                                                                          stages.coefficients, z1, z2);
        for (int j = 0; j < stages.count; ++j) {
            for (std::size_t l = 0; l < lanes; ++l) {
                float a = z1[j][l];
                float b = z2[j][l];
                // A NaN or infinity that reached the memory would stay there and
                // ruin every later cycle; start the stage over from silence.
                if (!std::isfinite(a) || !std::isfinite(b)) a = b = 0.0f;
                if (std::fabs(a) < flushBelow) a = 0.0f;
                if (std::fabs(b) < flushBelow) b = 0.0f;
                const std::size_t at = memoryIndex(first + l, stages.index[j]);
                state[at].store(a, std::memory_order_relaxed);
                state[at + 1].store(b, std::memory_order_relaxed);
            }
        }
    }
}

}  // namespace

void TapControl::process(const AudioBufferList& input, AudioBufferList& output, float masterGain) {
    float duck = duckCurrent.load(std::memory_order_relaxed);
    duck = duck + (duckTarget.load(std::memory_order_relaxed) - duck) * duckGlide;
    duckCurrent.store(duck, std::memory_order_relaxed);

    const float scale = isMuted.load(std::memory_order_relaxed) ? 0.0f
                                                                : duck * (masterGain * gain.load(std::memory_order_relaxed));

    const bool eqOn = eqEnabled.load(std::memory_order_acquire);
    const int bank = activeBank.load(std::memory_order_acquire) & 1;

    CycleStages stages;
    const bool filtering = eqOn && scale != 0.0f;
    if (filtering) {
        copyBank(bank, cycleBank_);  // on overlap with a rewrite, the last copy stays
        for (int s = 0; s < stageCount; ++s) {
            const float* r = cycleBank_ + s * recordSize;
            if (r[0] == 1.0f && r[1] == 0.0f && r[2] == 0.0f && r[3] == 0.0f && r[4] == 0.0f) continue;
            stages.coefficients[stages.count] = {r[0], r[1], r[2], r[3], r[4]};
            stages.index[stages.count] = s;
            ++stages.count;
        }
    }

    float cyclePeak = 0.0f;
    std::size_t channelBase = 0;
    const std::uint32_t inputCount = input.buffers ? input.numberBuffers : 0;
    const std::uint32_t outputCount = output.buffers ? output.numberBuffers : 0;
    for (std::uint32_t i = 0; i < outputCount; ++i) {
        AudioBuffer& out = output.buffers[i];
        if (!out.data) continue;
        const std::uint32_t channels = out.numberChannels == 0 ? 1 : out.numberChannels;
        const AudioBuffer* in = i < inputCount ? &input.buffers[i] : nullptr;
        if (!in || !in->data) {
            std::memset(out.data, 0, out.dataByteSize);
            channelBase += channels;
            continue;
        }
        float* samples = out.samples();
        const std::size_t outCount = out.sampleCount();
        const std::size_t n = std::min(in->sampleCount(), outCount);
        if (n > 0) {
            if (scale == 0.0f) {
                // Silence means silence: 0 × NaN or 0 × infinity in the input would not be.
                std::fill(samples, samples + n, 0.0f);
            } else {
                // A sample that is not finite counts as silence, so the device and
                // the filter memory only ever see finite samples.
                dsp::multiplyFiniteByScalar(in->samples(), scale, samples, n);
                if (filtering && stages.count > 0) runStages(stages, state.data(), samples, n, channels, channelBase);
            }
            cyclePeak = std::max(cyclePeak, dsp::maximumMagnitude(samples, n));
        }
        if (n < outCount) std::fill(samples + n, samples + outCount, 0.0f);
        channelBase += channels;
    }

    if (cyclePeak > recentPeak.load(std::memory_order_relaxed)) recentPeak.store(cyclePeak, std::memory_order_relaxed);
    if (cyclePeak > 0.0f) AudioLevelMeter::shared().raise(cyclePeak);
}

}  // namespace tembrel
