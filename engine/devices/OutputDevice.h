#pragma once

#include <string>

#include "platform/audio/AudioTypes.h"

namespace tembrel {

// One output device as the list shows it. Lists identify a device by id.
struct OutputDevice {
    AudioObjectID id = kUnknownObject;
    std::string uid;
    std::string name;  // the user's nickname, else systemName
    std::string systemName;
    bool isBluetooth = false;

    bool operator==(const OutputDevice&) const = default;
};

}  // namespace tembrel
