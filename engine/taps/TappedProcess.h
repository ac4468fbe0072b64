#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/taps/TapControl.h"
#include "platform/audio/AudioTypes.h"

namespace tembrel {

// One entry of the tap table: a chain that was built completely and started.
struct TappedProcess {
    AudioObjectID processID = kUnknownObject;
    AudioObjectID tapID = kUnknownObject;
    AudioObjectID aggregateDeviceID = kUnknownObject;
    std::optional<AudioDeviceIOProcID> ioProcID;
    std::optional<std::string> bundleID;  // the application the tap was made for
    std::shared_ptr<TapControl> control;  // shared with the tap's I/O block
    std::string deviceUID;                // the output device it plays to
};

}  // namespace tembrel
