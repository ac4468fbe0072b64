#pragma once

#include <memory>

#include "engine/taps/RealtimeGain.h"
#include "engine/taps/TapControl.h"
#include "platform/audio/AudioBufferList.h"

namespace tembrel {

// The I/O block of a tap's aggregate device. Holding both objects strongly
// keeps them alive for as long as the hardware layer keeps the block.
struct TapIOBlock {
    std::shared_ptr<TapControl> control;
    std::shared_ptr<RealtimeGain> masterGain;

    // Reads the master gain once and runs one cycle; the times are not used.
    void operator()(const AudioTimeStamp& now, const AudioBufferList& inputData, const AudioTimeStamp& inputTime,
                    AudioBufferList& outputData, const AudioTimeStamp& outputTime) const;
};

}  // namespace tembrel
