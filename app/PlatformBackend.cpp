#include "app/PlatformBackend.h"

#include "demo/DemoScenario.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/workspace/SimulatedWorkspace.h"

namespace tembrel {

PlatformBackend makePlatformBackend(const ProgramOptions& options, RunLoop& loop, std::int32_t ownPid) {
    auto hardware = std::make_shared<SimulatedAudioHardware>(loop, SimRunMode::realtime);
    auto workspace = std::make_shared<SimulatedWorkspace>(ownPid);
    DemoScenario::install(*hardware, *workspace);
    PlatformBackend backend;
    backend.hardware = hardware;
    backend.workspace = workspace;
    backend.description = options.demo ? "Tembrel: demo mode: simulated audio hardware playing the demo applications"
                                       : "Tembrel: no real audio back end yet; playing the demo on simulated audio "
                                         "hardware (as with --demo)";
    return backend;
}

}  // namespace tembrel
