#pragma once

#include "app/hud/VolumeHUDArtwork.h"

namespace tembrel {

// What the views lend the shell's own windows: the HUD's symbols and
// application icons.
struct ProgramViews {
    VolumeHUDArtwork hudArtwork;
};

// The `tembrel` program: reads the options, hands over to a running instance
// or starts the delegate on Qt's event loop, and runs the termination order
// on SIGTERM, SIGINT and SIGHUP. Returns the exit status.
int runProgram(int argc, char** argv, const ProgramViews& views = {});

}  // namespace tembrel
