#include "app/system/Relaunch.h"

#include <unistd.h>

#include "platform/system/ProgramCommand.h"
#include "platform/system/RelaunchHelper.h"

namespace tembrel {

void restartApp(const std::function<void()>& terminateApplication, const RelaunchSpawner& spawn,
                const std::function<std::vector<std::string>()>& programCommand) {
    const pid_t pid = ::getpid();
    const std::vector<std::string> command = programCommand ? programCommand() : currentProgramCommand();
    if (command.empty()) return;
    const bool started = spawn ? spawn(pid, command) : spawnRelaunchHelper(pid, command);
    // A helper that could not be started is dropped silently; the program keeps running.
    if (started && terminateApplication) terminateApplication();
}

}  // namespace tembrel
