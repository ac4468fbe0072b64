#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tembrel {

using RelaunchSpawner = std::function<bool(pid_t pid, const std::vector<std::string>& command)>;

// Restarts the program: starts the relaunch helper for this process and this
// program's command, and once the helper started runs `terminateApplication`
// (the normal termination order); the helper starts the program again when
// this process has ended. When the helper cannot be started nothing happens
// and the program keeps running; when the program file is gone, that is said
// in one log line and the program keeps running. The defaults are the real ones
// (spawnRelaunchHelper, currentProgramCommand).
void restartApp(const std::function<void()>& terminateApplication, const RelaunchSpawner& spawn = {},
                const std::function<std::vector<std::string>()>& programCommand = {});

}  // namespace tembrel
