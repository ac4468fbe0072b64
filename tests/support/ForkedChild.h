#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace tembrel::test {

// Runs a function in a child process made with fork, for tests that need a
// second process or another user. The function returns what went wrong (empty:
// nothing); wait() hands that text back, or says how the child ended.
class ForkedChild {
public:
    // With `unprivileged`, a child started as root first becomes the user
    // "nobody" (65534), so permissions apply to it as to a normal user.
    explicit ForkedChild(const std::function<std::string()>& body, bool unprivileged = false) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(fds[0]);
            std::string result;
            if (unprivileged && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                 ::setresuid(65534, 65534, 65534) != 0)) {
                result = "could not drop root";
            } else {
                try {
                    result = body();
                } catch (const std::exception& e) {
                    result = std::string("exception: ") + e.what();
                }
            }
            std::size_t done = 0;
            while (done < result.size()) {
                const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::_exit(0);  // no test framework teardown in the child
        }
        ::close(fds[1]);
        output_ = fds[0];
    }
    ~ForkedChild() {
        if (pid_ > 0) wait();
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    std::string wait() {
        if (pid_ <= 0) return result_;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) break;
            result_.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(output_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result_ += " (child ended abnormally)";
        return result_;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string result_;
};

}  // namespace tembrel::test
