#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioBufferList.h"
#include "platform/audio/AudioHardware.h"

namespace tembrel {

// The buffers of one device's I/O cycles, made once when its first I/O proc
// is created so cycles reuse them. Only the thread running a cycle touches
// them, while it holds cycleMutex.
struct SimDeviceIO {
    SimDeviceIO(const std::vector<std::uint32_t>& inputBuffers,
                const std::vector<std::uint32_t>& outputBuffers, std::size_t frameCount)
        : frames(frameCount),
          input(inputBuffers, frameCount),
          scratch(outputBuffers, frameCount),
          mix(outputBuffers, frameCount) {}

    // Held for a whole cycle; a stop takes it to wait for the cycle in flight.
    std::mutex cycleMutex;
    std::size_t frames;
    OwnedAudioBufferList input;
    OwnedAudioBufferList scratch;  // one block's output
    OwnedAudioBufferList mix;      // every block's output added up
    std::vector<std::shared_ptr<AudioDeviceIOBlock>> blocks;  // the started procs of this cycle
};

}  // namespace tembrel
