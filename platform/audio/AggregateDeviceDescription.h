#pragma once

#include <string>
#include <vector>

namespace tembrel {

// The seven keys an aggregate device is made from: "name", "uid", "master",
// "private", "tapautostart", "subdevices" (one "uid" each) and "taps" (one
// "uid" each, the tap's UUID text).
struct AggregateDeviceDescription {
    std::string name;
    std::string uid;
    std::string mainSubDeviceUID;
    bool isPrivate = true;
    bool tapAutoStart = true;
    std::vector<std::string> subDeviceUIDs;
    std::vector<std::string> tapUUIDs;

    bool operator==(const AggregateDeviceDescription&) const = default;
};

}  // namespace tembrel
