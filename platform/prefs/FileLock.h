#pragma once

#include <filesystem>

namespace tembrel {

// An exclusive advisory lock (flock) on a lock file, held for the life of the
// object. Every process of ours that writes the preferences takes it, so one
// read-merge-write never interleaves with another's. The lock file is created
// when missing and never removed: removing it would let two processes lock
// two different files.
class FileLock {
public:
    // Blocks until the lock is ours. When the lock file cannot be opened (a
    // read-only folder), holds nothing: held() is false.
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace tembrel
