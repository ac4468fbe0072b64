#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/workspace/SimulatedWorkspace.h"

namespace tembrel {

// One application of the demo: a running application and, when it plays, a
// process with a sine.
struct DemoApplication {
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleIdentifier;
    std::string iconName;
    double frequency = 440;
    float level = 0.2f;
    bool playing = true;
};

// What install() added, for whoever drives the scenario.
struct DemoHandles {
    std::map<std::string, AudioObjectID> devices;     // by UID
    std::map<std::int32_t, AudioObjectID> processes;  // by pid
};

// The set of applications and output devices the built-in demo plays on the
// simulated hardware: a music player, a web browser whose audio comes from a
// renderer helper, a video-call application and a silent editor, on built-in
// speakers with a hardware volume and Bluetooth headphones without one.
struct DemoScenario {
    static constexpr const char* speakersUID = "demo-speakers";
    static constexpr const char* headphonesUID = "demo-headphones";

    static std::vector<DemoApplication> applications();
    static std::vector<SimDeviceSpec> devices();
    // Adds the devices, then the running applications and their processes.
    static DemoHandles install(SimulatedAudioHardware& hardware, SimulatedWorkspace& workspace);
};

}  // namespace tembrel
