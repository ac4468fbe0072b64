#pragma once

#include <functional>
#include <memory>

#include "app/hud/VolumeHUDArtwork.h"

namespace tembrel {

class AppDelegate;
class ApplicationShell;
class DisplayViews;

// What the views lend the shell: the HUD's symbols and application icons, and
// the windows' views, supplied by the executable that links them.
struct ProgramViews {
    VolumeHUDArtwork hudArtwork;
    // The windows' views, made once the delegate exists. Without them the
    // display modes only record that they were reached.
    std::function<std::shared_ptr<DisplayViews>(const std::shared_ptr<AppDelegate>&,
                                                std::shared_ptr<ApplicationShell>)>
        makeDisplayViews;
    // Anything else the views keep for the life of the program (the appearance's palette).
    std::function<void(const std::shared_ptr<AppDelegate>&)> attach;
};

// The `tembrel` program: reads the options, hands over to a running instance
// or starts the delegate on Qt's event loop, and runs the termination order
// on SIGTERM, SIGINT and SIGHUP. Returns the exit status.
int runProgram(int argc, char** argv, const ProgramViews& views = {});

}  // namespace tembrel
