#pragma once

#include <functional>
#include <memory>

#include "app/hud/VolumeHUDArtwork.h"

namespace tembrel {

class AppDelegate;
class ApplicationShell;
class DisplayViews;

// What the program shows, supplied by the executable that links the views.
struct ProgramViews {
    // The windows' views, made once the delegate exists.
    std::function<std::shared_ptr<DisplayViews>(const std::shared_ptr<AppDelegate>&,
                                                std::shared_ptr<ApplicationShell>)>
        makeDisplayViews;
    // Anything else the views keep for the life of the program (the appearance's palette).
    std::function<void(const std::shared_ptr<AppDelegate>&)> attach;
    // What the views lend the shell's own windows: the HUD's symbols and application icons.
    VolumeHUDArtwork hudArtwork;
};

// The `tembrel` program: reads the options, hands over to a running instance
// or starts the delegate on Qt's event loop, and runs the termination order
// on SIGTERM, SIGINT and SIGHUP. Returns the exit status. Without views the
// display modes only record that they were reached.
int runProgram(int argc, char** argv, const ProgramViews& views = {});

}  // namespace tembrel
