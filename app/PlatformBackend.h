#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ProgramOptions.h"
#include "platform/audio/AudioHardware.h"
#include "platform/core/RunLoop.h"
#include "platform/workspace/Workspace.h"

namespace tembrel {

// The audio hardware and the desktop the program runs on, and one line that
// says which they are.
struct PlatformBackend {
    std::shared_ptr<AudioHardware> hardware;
    std::shared_ptr<Workspace> workspace;
    std::string description;
};

// The one place that picks them. Only the simulated hardware with the demo
// applications exists so far, so it is also what runs without --demo.
PlatformBackend makePlatformBackend(const ProgramOptions& options, RunLoop& loop, std::int32_t ownPid);

}  // namespace tembrel
