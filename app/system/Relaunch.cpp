#include "app/system/Relaunch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/system/ProgramCommand.h"
#include "platform/system/RelaunchHelper.h"

namespace tembrel {

RestartOutcome restartApp(const std::function<void()>& terminateApplication, const RelaunchSpawner& spawn,
                          const std::function<std::vector<std::string>()>& programCommand) {
    using Kind = RestartOutcome::Kind;
    const pid_t pid = ::getpid();
    const std::vector<std::string> command = programCommand ? programCommand() : currentProgramCommand();
    if (command.empty()) return {Kind::programUnknown, {}};
    // The program file may have been removed while running (an uninstall, an
    // upgrade that moved it): ending now would leave nothing to come back.
    if (::access(command[0].c_str(), X_OK) != 0) {
        // There but not to be run (its mode changed, a mount without exec) is not gone.
        if (errno != ENOENT && errno != ENOTDIR) {
            logLine("Tembrel: can't restart: " + command[0] + " cannot be run (" + std::strerror(errno) +
                    "); this one keeps running");
            return {Kind::programNotExecutable, command[0]};
        }
        std::string_view shown = command[0];
        if (shown.ends_with(" (deleted)")) shown.remove_suffix(std::string_view(" (deleted)").size());
        logLine("Tembrel: can't restart: " + std::string(shown) + " is no longer there; this one keeps running");
        return {Kind::programGone, std::string(shown)};
    }
    const bool started = spawn ? spawn(pid, command) : spawnRelaunchHelper(pid, command);
    if (!started) {
        logLine("Tembrel: can't restart: the relaunch helper did not start; this one keeps running");
        return {Kind::helperNotStarted, command[0]};
    }
    if (terminateApplication) terminateApplication();
    return {Kind::restarting, command[0]};
}

}  // namespace tembrel
