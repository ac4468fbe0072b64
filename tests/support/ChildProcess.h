/*
 * Starts a command through posix_spawnp, searching the path, with exactly the given environment
 * and with its stdout and stderr discarded. When the object goes away, a still-live child gets the
 * chosen signal and is waited for, so no zombie is left. running() checks without blocking and
 * clears the pid once the child has been reaped.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tembrel::test {

// A child process with its own environment, ended with `endSignal` (killed
// unless told otherwise) and reaped at the end.
class Child {
public:
    Child(const std::vector<std::string>& command, const std::vector<std::string>& environment,
          int endSignal = SIGKILL)
        : endSignal_(endSignal) {
        // Copies are needed because posix_spawnp takes non-const char pointers; argv and envp
        // point into these strings, which outlive the spawn.
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 are opened on /dev/null so the child's output stays out of the test
        // log.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn leaves pid_ at -1, so started() is false and the destructor does nothing.
        if (rc != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, endSignal_);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // False once it has ended (a crash included); it is reaped then.
    bool running() {
        if (pid_ <= 0) return false;
        // WNOHANG returns 0 while the child lives; any other result means it was reaped or cannot
        // be, and clearing pid_ keeps the destructor from signalling a reused pid.
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }

private:
    int endSignal_;
    pid_t pid_ = -1;
};

}  // namespace tembrel::test
