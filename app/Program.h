#pragma once

#include <functional>

#include "app/ShellParts.h"
#include "app/hud/VolumeHUDArtwork.h"
#include "app/permissions/PermissionSources.h"

namespace tembrel {

// What the views lend the shell: the HUD's symbols and application icons,
// and the parts of the shell they provide. The program starts with stand-ins
// that only record being reached; fillShellParts puts real ones in their place.
struct ProgramViews {
    VolumeHUDArtwork hudArtwork;
    std::function<void(ShellParts& parts, const PermissionSources& permissions)> fillShellParts;
};

// The `tembrel` program: reads the options, hands over to a running instance
// or starts the delegate on Qt's event loop, and runs the termination order
// on SIGTERM, SIGINT and SIGHUP. Returns the exit status.
int runProgram(int argc, char** argv, const ProgramViews& views = {});

}  // namespace tembrel
