#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace tembrel::test {

// Makes every write that would grow a file beyond `bytes` fail (EFBIG) for the
// life of the object, in this process: a write failure that running as root
// cannot get around.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) throw std::runtime_error("getrlimit failed");
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);  // fail the call instead of ending the process
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace tembrel::test
