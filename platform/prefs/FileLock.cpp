#include "platform/prefs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tembrel {

namespace {

// Short enough that a lock freed a moment later is taken at once, and that a
// process re-taking it in a tight loop leaves gaps this wait still finds.
constexpr Duration pollInterval = milliseconds(1);

int tryLock(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, Clock& clock, Duration limit) {
    // O_NOFOLLOW: the lock file is ours alone; a link planted there is not followed.
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return;
    const TimePoint deadline = clock.now() + limit;
    for (;;) {
        const int error = tryLock(fd_);
        if (error == 0) {
            held_ = true;
            return;
        }
        if (error != EWOULDBLOCK) return;
        if (clock.now() >= deadline) {
            busy_ = true;
            return;
        }
        clock.sleepFor(pollInterval);
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tembrel
