#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tembrel {

using RelaunchSpawner = std::function<bool(pid_t pid, const std::vector<std::string>& command)>;

// What came of a restart: under way, or why it cannot happen (the program
// keeps running then, and whoever asked tells the user).
struct RestartOutcome {
    enum class Kind { restarting, programUnknown, programGone, programNotExecutable, helperNotStarted };
    Kind kind = Kind::restarting;
    // The program file, where it is known (for programGone: where it was).
    std::string program;

    bool operator==(const RestartOutcome&) const = default;
};

// Restarts the program: starts the relaunch helper for this process and this
// program's command, and once the helper started runs `terminateApplication`
// (the normal termination order); the helper starts the program again when
// this process has ended. When the helper cannot be started, or the program
// file is gone or cannot be run, nothing happens but one log line and the program keeps
// running. The defaults are the real ones (spawnRelaunchHelper,
// currentProgramCommand).
RestartOutcome restartApp(const std::function<void()>& terminateApplication, const RelaunchSpawner& spawn = {},
                const std::function<std::vector<std::string>()>& programCommand = {});

}  // namespace tembrel
