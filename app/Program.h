#pragma once

#include <functional>

#include "app/ShellParts.h"
#include "app/permissions/PermissionSources.h"

namespace tembrel {

// The parts of the shell the views provide. The program starts with stand-ins
// that only record being reached; app/main.cpp, which links the views, puts
// the real ones in their place.
struct ProgramViews {
    std::function<void(ShellParts& parts, const PermissionSources& permissions)> fillShellParts;
};

// The `tembrel` program: reads the options, hands over to a running instance
// or starts the delegate on Qt's event loop, and runs the termination order
// on SIGTERM, SIGINT and SIGHUP. Returns the exit status.
int runProgram(int argc, char** argv, const ProgramViews& views = {});

}  // namespace tembrel
