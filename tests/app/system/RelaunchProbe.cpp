// A small program the relaunch test restarts. It appends one line per event to
// the record file given as its first argument:
//   first run:  "start 1 pid=<pid>", then "terminating" when the restart hands
//               over, then it stays until its standard input ends;
//   second run: "start 2 previous=<gone|zombie|running> fds=<n> sigterm-blocked=<0|1>
//               exe=<path> args=<arguments after the record file, separated by 0x1f>".
// With RELAUNCH_PROBE_REMOVE_SELF set, the first run removes its own program
// file before it restarts (as an uninstall would) and records "restart failed"
// when the restart leaves it running.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/system/Relaunch.h"
#include "platform/prefs/AtomicFile.h"

namespace {

void append(const std::string& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) std::exit(3);
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(3);
    ::close(fd);
}

std::string stateOf(const std::string& pid) {
    const tembrel::FileReading stat = tembrel::readWholeFile("/proc/" + pid + "/stat");
    if (stat.status != tembrel::FileReading::Status::ok) return "gone";
    // The state follows the command name in parentheses, which may itself hold ") ".
    const std::size_t close = stat.bytes.rfind(')');
    const char state = close + 2 < stat.bytes.size() ? stat.bytes[close + 2] : '?';
    return state == 'Z' || state == 'X' ? "zombie" : "running";
}

int openDescriptorsAboveStandard() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] != '.' && fd > 2 && fd != ::dirfd(dir)) ++count;
    }
    ::closedir(dir);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string record = argv[1];
    const tembrel::FileReading before = tembrel::readWholeFile(record);
    const bool second = before.status == tembrel::FileReading::Status::ok && !before.bytes.empty();

    if (!second) {
        // What a running program holds: a descriptor without close-on-exec and SIGTERM
        // blocked for its signal handling. Neither may reach the new instance.
        append(record, "start 1 pid=" + std::to_string(::getpid()));
        if (::open(record.c_str(), O_RDONLY) < 0) return 3;
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &term, nullptr);

        if (std::getenv("RELAUNCH_PROBE_REMOVE_SELF")) {
            std::error_code error;
            std::filesystem::remove(std::filesystem::read_symlink("/proc/self/exe", error));
            if (error) return 3;
        }
        bool terminating = false;
        const tembrel::RestartOutcome outcome = tembrel::restartApp([&] {
            terminating = true;
            append(record, "terminating");
        });
        if (!terminating) {
            const bool gone = outcome.kind == tembrel::RestartOutcome::Kind::programGone;
            append(record, std::string("restart failed gone=") + (gone ? "1" : "0") + " program=" + outcome.program);
            return 1;
        }
        char byte;
        while (::read(0, &byte, 1) > 0) {
        }
        return 0;
    }

    const std::size_t pidAt = before.bytes.find("pid=") + 4;
    const std::string previous = before.bytes.substr(pidAt, before.bytes.find('\n', pidAt) - pidAt);
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    std::string args;
    for (int i = 2; i < argc; ++i) args += std::string(i > 2 ? "\x1f" : "") + argv[i];
    std::error_code error;
    append(record, "start 2 previous=" + stateOf(previous) + " fds=" + std::to_string(openDescriptorsAboveStandard()) +
                       " sigterm-blocked=" + (sigismember(&blocked, SIGTERM) ? "1" : "0") +
                       " exe=" + std::filesystem::read_symlink("/proc/self/exe", error).string() + " args=" + args);
    return 0;
}
