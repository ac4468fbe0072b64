#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tembrel {

// The audio a simulated process plays, as stereo frames computed from a frame
// index, so any number of listeners can render it without sharing a position.
class SimSignal {
public:
    static SimSignal silence() { return SimSignal(); }
    // The same sine on both channels; level is the peak amplitude.
    static SimSignal sine(double frequency, float level);
    // Interleaved stereo frames, played in a loop; an odd trailing sample is dropped.
    static SimSignal samples(std::vector<float> stereoInterleaved);

    bool isSilent() const;

    // Adds frames stereo frames, the first being frame `start`, into out
    // (2 × frames floats). A rate not above 0 counts as 48000.
    void addTo(float* out, std::uint64_t start, std::size_t frames, double rate) const;

private:
    enum class Kind { silence, sine, samples };
    Kind kind_ = Kind::silence;
    double frequency_ = 0;
    float level_ = 0;
    std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace tembrel
