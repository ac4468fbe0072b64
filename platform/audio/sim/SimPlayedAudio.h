#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tembrel {

// What one device has played: interleaved samples over all its output
// channels, the last cycle on its own, and the number of cycles.
class SimPlayedAudio {
public:
    explicit SimPlayedAudio(std::uint32_t channels = 0) : channels_(channels) {}

    std::uint32_t channels() const { return channels_; }
    // Keeps at least the last `frames` frames; older audio is dropped so a
    // long-running demo does not grow without bound.
    void setLimit(std::size_t frames) { limitFrames_ = frames; }

    void append(const std::vector<float>& cycle);
    void clear();

    const std::vector<float>& samples() const { return samples_; }
    const std::vector<float>& lastCycle() const { return lastCycle_; }
    std::uint64_t cycles() const { return cycles_; }

private:
    std::uint32_t channels_;
    std::size_t limitFrames_ = 48000 * 10;
    std::vector<float> samples_;
    std::vector<float> lastCycle_;
    std::uint64_t cycles_ = 0;
};

}  // namespace tembrel
