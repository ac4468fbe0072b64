#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ProgramOptions.h"
#include "platform/audio/AudioCaptureAccess.h"
#include "platform/audio/AudioHardware.h"
#include "platform/core/RunLoop.h"
#include "platform/workspace/Responsibility.h"
#include "platform/workspace/Workspace.h"

namespace tembrel {

// The audio hardware and the desktop the program runs on, and one line that
// says which they are.
struct PlatformBackend {
    std::shared_ptr<AudioHardware> hardware;
    std::shared_ptr<Workspace> workspace;
    // Which process answers for a helper process (its application).
    ResponsibilityFunction responsibility;
    // Whether the hardware may capture other applications' audio.
    std::shared_ptr<AudioCaptureAccess> captureAccess;
    std::string description;
    // Waits until the hardware has carried out every change asked of it, so
    // that applications are back on their own outputs before the process ends.
    std::function<void()> settle = [] {};
};

// The one place that picks them: PipeWire and the Linux desktop when a daemon
// answers; the simulated hardware with the demo applications with --demo, or
// when no daemon answers (said in the description).
PlatformBackend makePlatformBackend(const ProgramOptions& options, RunLoop& loop, std::int32_t ownPid);

}  // namespace tembrel
