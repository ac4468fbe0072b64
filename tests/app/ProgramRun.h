#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tembrel::test {

// The program beside this test executable in the build folder.
inline std::filesystem::path programPath() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tembrel"; }

// One run of the real program with its own environment; stderr (the log) and
// stdout are read line by line through a pipe.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<std::string> args = {programPath().string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        output_ = fds[0];
        if (rc != 0) throw std::runtime_error("could not start " + args[0]);
    }
    ~ProgramRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Reads output until a line containing text arrives; false at the end of
    // the output or after the guard limit.
    bool waitForLine(const std::string& text, int limitMs = 20000) {
        for (;;) {
            for (; scanned_ < lines_.size(); ++scanned_)
                if (lines_[scanned_].find(text) != std::string::npos) return ++scanned_, true;
            if (!readMore(limitMs)) return false;
        }
    }
    // Reads everything up to the end of the output, then the exit status.
    std::optional<int> wait(int limitMs = 20000) {
        while (readMore(limitMs)) {
        }
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
        pid_ = -1;
        if (!WIFEXITED(status)) return std::nullopt;  // a crash or a signal
        return WEXITSTATUS(status);
    }
    void signal(int number) const { ::kill(pid_, number); }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string all() const {
        std::string text;
        for (const auto& l : lines_) text += l + "\n";
        return text;
    }

private:
    bool readMore(int limitMs) {
        pollfd p{output_, POLLIN, 0};
        const int ready = ::poll(&p, 1, limitMs);
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) {
            if (!partial_.empty()) lines_.push_back(partial_), partial_.clear();
            return false;
        }
        partial_.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::size_t scanned_ = 0;
};

}  // namespace tembrel::test
