/*
 * Builds the three kinds of signal and renders any of them from a frame index alone, so nothing in
 * a signal changes as it plays. addTo adds into the caller's stereo buffer instead of overwriting
 * it, which lets several processes be mixed into one buffer. Sample data sits behind a shared
 * pointer to a const vector, so copies of a signal share one loop.
 */
#include "platform/audio/sim/SimSignal.h"

#include <cmath>
#include <numbers>

namespace tembrel {

SimSignal SimSignal::sine(double frequency, float level) {
    SimSignal s;
    s.kind_ = Kind::sine;
    s.frequency_ = frequency;
    s.level_ = level;
    return s;
}

SimSignal SimSignal::samples(std::vector<float> stereoInterleaved) {
    SimSignal s;
    // Rounds the size down to an even count: 5 samples keep 4 (2 frames), and 1 sample keeps none,
    // which makes the signal silent.
    stereoInterleaved.resize(stereoInterleaved.size() / 2 * 2);
    s.kind_ = Kind::samples;
    s.samples_ = std::make_shared<const std::vector<float>>(std::move(stereoInterleaved));
    return s;
}

bool SimSignal::isSilent() const {
    switch (kind_) {
        case Kind::silence: return true;
        case Kind::sine: return level_ == 0.0f;
        case Kind::samples: return samples_->empty();
    }
    return true;
}

void SimSignal::addTo(float* out, std::uint64_t start, std::size_t frames, double rate) const {
    // Returning here also keeps the samples branch from taking a modulo by a length of zero.
    if (isSilent()) return;
    if (!(rate > 0)) rate = 48000;
    if (kind_ == Kind::sine) {
        for (std::size_t i = 0; i < frames; ++i) {
            // The phase in cycles, wrapped, keeps sin() accurate over long runs.
            const double cycles = std::fmod(frequency_ * static_cast<double>(start + i) / rate, 1.0);
            // Example: at 1000 Hz and rate 48000, frame 12 gives a phase of 0.25 cycle, so v
            // equals level.
            const auto v = static_cast<float>(static_cast<double>(level_) * std::sin(2 * std::numbers::pi * cycles));
            out[2 * i] += v;
            out[2 * i + 1] += v;
        }
        return;
    }
    const std::vector<float>& data = *samples_;
    const std::size_t length = data.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        // The data loops: with 3 frames of data, frame 7 reads frame 1.
        const std::size_t f = static_cast<std::size_t>((start + i) % length);
        out[2 * i] += data[2 * f];
        out[2 * i + 1] += data[2 * f + 1];
    }
}

}  // namespace tembrel
