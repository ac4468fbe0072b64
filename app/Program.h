#pragma once

namespace tembrel {

// The `tembrel` program: reads the options, hands over to a running instance
// or starts the delegate on Qt's event loop, and runs the termination order
// on SIGTERM, SIGINT and SIGHUP. Returns the exit status.
int runProgram(int argc, char** argv);

}  // namespace tembrel
