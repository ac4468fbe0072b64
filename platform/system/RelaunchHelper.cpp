#include "platform/system/RelaunchHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tembrel {

namespace {

// Between fork() and exec only async-signal-safe calls: this process has other threads.

void closeDescriptorsFrom(int first, int last) {
    if (first > last) return;
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0u) == 0) return;
    const long limit = ::sysconf(_SC_OPEN_MAX);
    const int end = limit < 0 || limit > INT_MAX ? 65536 : static_cast<int>(limit);
    for (int fd = first; fd <= last && fd < end; ++fd) ::close(fd);
}

[[noreturn]] void runHelper(pid_t pid, char* const argv[], int readyFd) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
    if (pidfd < 0) ::_exit(127);
    // The caller waits for this byte: from here on the helper will do its work.
    const char ready = 1;
    if (::write(readyFd, &ready, 1) != 1) ::_exit(127);

    // Hold nothing of the program's (sockets, its files) while waiting.
    closeDescriptorsFrom(3, pidfd - 1);
    closeDescriptorsFrom(pidfd + 1, INT_MAX);

    pollfd wait{pidfd, POLLIN, 0};
    while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
    }
    ::close(pidfd);

    // The new program starts as if from a clean launcher: no blocked or ignored signals.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);

    ::execv(argv[0], argv);
    ::_exit(127);
}

}  // namespace

bool spawnRelaunchHelper(pid_t pid, const std::vector<std::string>& command) {
    if (pid <= 0 || command.empty()) return false;
    // Built before forking: the children must not allocate.
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (child == 0) {
        // The first child only detaches: it leaves at once and the helper is adopted by init.
        ::close(ready[0]);
        ::setsid();
        const pid_t helper = ::fork();
        if (helper != 0) ::_exit(helper < 0 ? 1 : 0);
        runHelper(pid, argv.data(), ready[1]);
    }
    ::close(ready[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // End of file without the byte: the helper never came to wait.
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(ready[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    return got == 1 && byte == 1;
}

}  // namespace tembrel
