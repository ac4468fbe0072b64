/*
 * Starts programs detached with posix_spawnp. SpawnSetup owns the spawn attributes and file
 * actions for one launch and frees them on every return path. Each child that starts is reaped by
 * its own detached thread.
 */
#include "platform/workspace/linux/ApplicationLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace tembrel {

namespace {

// Frees the spawn attributes and file actions however the launch ends.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

bool launchDetached(const std::vector<std::string>& argv, const std::optional<std::string>& workingDirectory) {
    // An empty argv or an empty program name cannot be spawned, so both are refused before any
    // setup.
    if (argv.empty() || argv[0].empty()) return false;
    SpawnSetup setup;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // Without the SETSIGMASK and SETSIGDEF flags, the mask and default set above would be ignored.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // Every descriptor above stderr is closed in the child, while stdout and stderr are inherited.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (workingDirectory) posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory->c_str());

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    // On failure no child exists, so there is nothing to reap.
    if (posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environ) != 0) return false;
    // The thread holds only the pid; waiting on it keeps the ended child from staying a zombie.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace tembrel
