// One 512-frame I/O cycle of TapControl::process against the plain
// per-channel, per-stage processor of ReferenceBiquad.h.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/ReferenceBiquad.h"
#include "engine/devices/AudioLevelMeter.h"
#include "engine/taps/TapControl.h"

namespace {

using namespace tembrel;

constexpr std::size_t frames = 512;

// The fixed seed gives every run the same noise.
void fillNoise(std::vector<float>& v) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (float& x : v) x = sample(random);
}

// An iteration-invariant rate gives frames per second; kInvert turns it into time per frame.
void countFrames(benchmark::State& state) {
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(frames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void tapProcess(benchmark::State& state, std::uint32_t channels, bool eq) {
    TapControl tap(48000);
    // Gains 6, -6 and 3 match the low shelf, high shelf and peaking stages given to the reference
    // below.
    if (eq) tap.updateEQ(6, -6, 3);
    OwnedAudioBufferList in({channels}, frames), out({channels}, frames);
    fillNoise(in.samples(0));
    for (auto _ : state) {
        // Scale 0.8 is the same one the reference uses.
        tap.process(in.list(), out.list(), 0.8f);
        benchmark::DoNotOptimize(out.samples(0).data());
        benchmark::ClobberMemory();
    }
    // Runs once, after the timed loop.
    AudioLevelMeter::shared().take();
    countFrames(state);
}

void referenceProcess(benchmark::State& state, std::uint32_t channels, bool eq) {
    reference::ReferenceBiquad ref;
    ref.coefficients = {TapControl::lowShelf(120, 6, 48000), TapControl::highShelf(8000, -6, 48000),
                        TapControl::peaking(2500, 3, 1, 48000)};
    // Interleaved: with 8 channels there are 4096 samples, and process derives 4096 / 8 = 512
    // frames.
    std::vector<float> in(frames * channels), out(frames * channels);
    fillNoise(in);
    for (auto _ : state) {
        // With eq false, the reference only scales and finds the peak, so the coefficients are not
        // used.
        benchmark::DoNotOptimize(ref.process(in.data(), out.data(), in.size(), channels, 0.8f, eq));
        benchmark::ClobberMemory();
    }
    countFrames(state);
}

// Each tap case is followed by its reference case with the same label and arguments.
BENCHMARK_CAPTURE(tapProcess, stereo_eq_off, 2, false);
BENCHMARK_CAPTURE(referenceProcess, stereo_eq_off, 2, false);
BENCHMARK_CAPTURE(tapProcess, stereo_eq_on, 2, true);
BENCHMARK_CAPTURE(referenceProcess, stereo_eq_on, 2, true);
BENCHMARK_CAPTURE(tapProcess, eight_channels_eq_on, 8, true);
BENCHMARK_CAPTURE(referenceProcess, eight_channels_eq_on, 8, true);

}  // namespace

BENCHMARK_MAIN();
