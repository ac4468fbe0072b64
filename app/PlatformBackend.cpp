#include "app/PlatformBackend.h"

#include "demo/DemoScenario.h"
#include "platform/audio/pipewire/PipeWireAudioHardware.h"
#include "platform/audio/pipewire/PipeWireCaptureAccess.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/audio/sim/SimulatedCaptureAccess.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "platform/workspace/linux/LinuxWorkspace.h"

namespace tembrel {

namespace {

PlatformBackend demoBackend(RunLoop& loop, std::int32_t ownPid, std::string description) {
    auto hardware = std::make_shared<SimulatedAudioHardware>(loop, SimRunMode::realtime);
    // Nothing in the program reads back what the simulated devices played: keeping
    // seconds of it would cost megabytes for as long as the program runs.
    hardware->setPlayedAudioLimit(0);
    auto workspace = std::make_shared<SimulatedWorkspace>(ownPid);
    DemoScenario::install(*hardware, *workspace);
    PlatformBackend backend;
    backend.hardware = hardware;
    backend.workspace = workspace;
    backend.responsibility = lookUpResponsibilityFunction();
    backend.captureAccess = std::make_shared<SimulatedCaptureAccess>();
    backend.description = std::move(description);
    return backend;
}

}  // namespace

PlatformBackend makePlatformBackend(const ProgramOptions& options, RunLoop& loop, std::int32_t ownPid) {
    if (options.demo) {
        return demoBackend(loop, ownPid, "Tembrel: demo mode: simulated audio hardware playing the demo applications");
    }
    std::shared_ptr<PipeWireAudioHardware> hardware = PipeWireAudioHardware::connect(loop);
    if (!hardware) {
        return demoBackend(loop, ownPid,
                           "Tembrel: found no PipeWire daemon; playing the demo on simulated audio hardware "
                           "(as with --demo)");
    }
    LinuxWorkspace::Options workspaceOptions = LinuxWorkspace::Options::fromEnvironment();
    auto workspace = std::make_shared<LinuxWorkspace>(std::move(workspaceOptions), loop.clock());
    PlatformBackend backend;
    backend.hardware = hardware;
    backend.workspace = workspace;
    // Refers to the workspace, which the backend keeps for the life of the program.
    backend.responsibility = workspace->responsibilityFunction();
    backend.captureAccess = std::make_shared<PipeWireCaptureAccess>(*hardware);
    backend.description = "Tembrel: playing through PipeWire";
    // Every application back where it was before the process ends; bounded.
    backend.settle = [hardware] { hardware->putBackApplications(std::chrono::seconds(1)); };
    return backend;
}

}  // namespace tembrel
