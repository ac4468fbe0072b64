#pragma once

#include <string>

#include "platform/audio/AudioTypes.h"

namespace tembrel {

enum class TapMuteBehavior {
    unmuted,          // the process is heard as well as tapped
    mutedWhenTapped,  // the process's own output is silent while the tap exists
};

// What a process tap captures: a stereo mixdown of one process object.
// The UUID text names the tap in an aggregate device's tap list.
struct ProcessTapDescription {
    AudioObjectID process = kUnknownObject;
    bool isPrivate = true;
    TapMuteBehavior muteBehavior = TapMuteBehavior::mutedWhenTapped;
    std::string uuid;
};

}  // namespace tembrel
