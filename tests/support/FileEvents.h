#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/prefs/AtomicFile.h"

namespace tembrel::test {

// Waits until `ready` holds for the contents of `file` (empty text while it is
// missing), woken by changes in the file's folder rather than by polling; gives
// up after `limit`. Returns whether it held. For files other processes write.
inline bool waitForFile(const std::filesystem::path& file, const std::function<bool(const std::string&)>& ready,
                        std::chrono::milliseconds limit) {
    const auto contents = [&] {
        FileReading reading = readWholeFile(file);
        return reading.status == FileReading::Status::ok ? reading.bytes : std::string();
    };
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return false;
    ::inotify_add_watch(fd, file.parent_path().c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool held = ready(contents());
    while (!held) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        }
        held = ready(contents());
    }
    ::close(fd);
    return held;
}

}  // namespace tembrel::test
