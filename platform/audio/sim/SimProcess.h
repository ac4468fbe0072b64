#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/sim/SimSignal.h"

namespace tembrel {

// A simulated process that can play audio.
struct SimProcessSpec {
    std::int32_t pid = 0;
    bool playing = true;  // reported by 'piro'; a process that is not playing is silent
    SimSignal signal;
    std::string outputDeviceUID;  // empty, or not present: the default output device
};

struct SimProcess {
    AudioObjectID id = kUnknownObject;
    SimProcessSpec spec;
};

}  // namespace tembrel
