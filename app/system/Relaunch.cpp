#include "app/system/Relaunch.h"

#include <unistd.h>

#include <string_view>

#include "platform/core/Log.h"
#include "platform/system/ProgramCommand.h"
#include "platform/system/RelaunchHelper.h"

namespace tembrel {

void restartApp(const std::function<void()>& terminateApplication, const RelaunchSpawner& spawn,
                const std::function<std::vector<std::string>()>& programCommand) {
    const pid_t pid = ::getpid();
    const std::vector<std::string> command = programCommand ? programCommand() : currentProgramCommand();
    if (command.empty()) return;
    // The program file may have been removed while running (an uninstall, an
    // upgrade that moved it): ending now would leave nothing to come back.
    if (::access(command[0].c_str(), X_OK) != 0) {
        std::string_view shown = command[0];
        if (shown.ends_with(" (deleted)")) shown.remove_suffix(std::string_view(" (deleted)").size());
        logLine("Tembrel: can't restart: " + std::string(shown) + " is no longer there; this one keeps running");
        return;
    }
    const bool started = spawn ? spawn(pid, command) : spawnRelaunchHelper(pid, command);
    // A helper that could not be started is dropped silently; the program keeps running.
    if (started && terminateApplication) terminateApplication();
}

}  // namespace tembrel
