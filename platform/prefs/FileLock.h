#pragma once

#include <filesystem>

#include "platform/core/Clock.h"

namespace tembrel {

// An exclusive advisory lock (flock) on a lock file, held for the life of the
// object. Every process of ours that writes the preferences takes it, so one
// read-merge-write never interleaves with another's. The lock file is created
// when missing and never removed: removing it would let two processes lock
// two different files.
class FileLock {
public:
    // Waits at most `limit` for the lock, polling on `clock`: another process
    // that holds it for long (stopped, or hung on a slow disk) must not stall
    // the caller. When the lock file cannot be opened (a read-only folder),
    // holds nothing; neither held() nor busy().
    FileLock(const std::filesystem::path& lockFile, Clock& clock, Duration limit);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }
    // Someone else held it for the whole limit.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool busy_ = false;
};

}  // namespace tembrel
