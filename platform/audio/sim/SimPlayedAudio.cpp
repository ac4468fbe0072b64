/*
 * Keeps a rolling record of a simulated device's played samples, along with its last cycle and a
 * cycle count. Each append adds one cycle of interleaved samples and trims the oldest whole frames
 * once the record passes twice its limit.
 */
#include "platform/audio/sim/SimPlayedAudio.h"

#include <algorithm>

namespace tembrel {

void SimPlayedAudio::append(const std::vector<float>& cycle) {
    samples_.insert(samples_.end(), cycle.begin(), cycle.end());
    lastCycle_ = cycle;
    ++cycles_;
    // Trim in halves so appending stays cheap on average.
    const std::size_t limit = limitFrames_ * std::max<std::uint32_t>(channels_, 1);
    // Trimming cuts back to about the limit, in whole frames. With a limit of 1000 stereo frames
    // (2000 samples), 4002 samples drops 2002 and keeps 2000.
    if (samples_.size() > 2 * limit) {
        const std::size_t drop = (samples_.size() - limit) / std::max<std::uint32_t>(channels_, 1) *
                                 std::max<std::uint32_t>(channels_, 1);
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

// The limit and channel count are kept.
void SimPlayedAudio::clear() {
    samples_.clear();
    lastCycle_.clear();
    cycles_ = 0;
}

}  // namespace tembrel
