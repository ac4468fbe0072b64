#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tembrel {

// Starts a detached helper process that waits until process `pid` has ended
// (by its pidfd, never by polling) and then executes `command`: command[0] is
// the program's path, the whole list its argv, passed as is and never through
// a shell. Returns true once the helper is waiting; false when it could not
// be started (nothing is left running then). The helper survives this
// process, keeps its standard streams, closes every other descriptor, and
// resets the signal mask and dispositions before it executes the program.
bool spawnRelaunchHelper(pid_t pid, const std::vector<std::string>& command);

}  // namespace tembrel
