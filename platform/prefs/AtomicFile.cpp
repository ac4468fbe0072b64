#include "platform/prefs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace tembrel {

namespace {

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing already written.
void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

std::string temporaryPrefix(const std::filesystem::path& target) { return target.filename().string() + ".tmp-"; }

FileReading failure(FileReading::Status status, std::string error) {
    FileReading reading;
    reading.status = status;
    reading.error = std::move(error);
    return reading;
}

bool ownedByUs(const struct stat& info) { return info.st_uid == ::geteuid(); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What is at `path` itself, links not followed; nullopt (errno set) when
// nothing is, or it cannot be looked at.
std::optional<struct stat> entryAt(const std::filesystem::path& path) {
    // O_PATH: no permission on the file itself is needed to look at it.
    FileDescriptor fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) return std::nullopt;
    return info;
}

// Puts the written temporary file in the target's place. `replaced` is what
// was checked to be at the target; nullopt when nothing was there. The
// exchange lets us look at what we actually displaced and put it back when it
// is not what was checked (swapped in meanwhile), so nothing of anyone
// else's is ever lost.
std::optional<std::string> putInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                      const std::optional<struct stat>& replaced) {
    if (!replaced) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return std::nullopt;
        if (errno != EINVAL && errno != ENOSYS) return errnoText("rename");
        // A file system without the flag: a hard link fails the same way when the name is taken.
        if (::link(temporary.c_str(), target.c_str()) != 0) return errnoText("link");
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return errnoText("rename");
        if (::rename(temporary.c_str(), target.c_str()) != 0) return errnoText("rename");
        return std::nullopt;
    }
    const auto displaced = entryAt(temporary);
    if (!displaced || !sameFile(*displaced, *replaced)) {
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
        return std::string("the file was replaced while we wrote it");
    }
    ::unlink(temporary.c_str());
    return std::nullopt;
}

}  // namespace

FileReading readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileReading{};
        const bool denied = errno == EACCES || errno == EPERM;
        return failure(denied ? FileReading::Status::denied : FileReading::Status::unreadable, errnoText("open"));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failure(FileReading::Status::unreadable, errnoText("fstat"));
    if (!S_ISREG(info.st_mode)) return failure(FileReading::Status::unreadable, "not a regular file");
    const auto tooLarge = [&] {
        FileReading reading = failure(FileReading::Status::unreadable,
                                      "larger than the limit of " + std::to_string(maxBytes) + " bytes");
        reading.foreign = !ownedByUs(info);
        return reading;
    };
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();

    FileReading reading;
    reading.foreign = !ownedByUs(info);
    reading.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(FileReading::Status::unreadable, errnoText("read"));
        }
        if (n == 0) break;
        reading.bytes.append(buffer.data(), static_cast<std::size_t>(n));
        // It may grow while we read; never take in more than the limit.
        if (reading.bytes.size() > maxBytes) return tooLarge();
    }
    reading.status = FileReading::Status::ok;
    return reading;
}

std::filesystem::path resolvedWriteTarget(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    // The kernel gives up after 40 links too.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) return current;
        const std::filesystem::path target = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
        current = (target.is_absolute() ? target : current.parent_path() / target).lexically_normal();
    }
    return current;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = resolvedWriteTarget(path);
    const std::filesystem::path folder = target.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "create folder: " + ec.message();

    // Checked on what is there (no link followed), and checked again when it is displaced.
    const auto existing = entryAt(target);
    if (!existing && errno != ENOENT) return errnoText("look at " + target.string());
    if (existing && !S_ISREG(existing->st_mode)) return target.string() + " is not a regular file";
    if (existing && !ownedByUs(*existing)) return target.string() + " belongs to another user";

    std::string pattern = (folder / (temporaryPrefix(target) + "XXXXXX")).string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) return errnoText("create temporary file");
    const std::filesystem::path temporary = pattern;

    std::optional<std::string> error;
    if (existing && ::fchmod(fd.get(), existing->st_mode & 07777) != 0)
        error = errnoText("keep permissions");
    else if (!writeAll(fd.get(), bytes))
        error = errnoText("write");
    else if (::fsync(fd.get()) != 0)
        error = errnoText("fsync");
    else if (::close(fd.release()) != 0)
        error = errnoText("close");
    else
        error = putInPlace(temporary, target, existing);

    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolder(folder);
    return std::nullopt;
}

void removeStaleTemporaryFiles(const std::filesystem::path& path) {
    const std::filesystem::path target = resolvedWriteTarget(path);
    const std::string prefix = temporaryPrefix(target);
    constexpr std::size_t suffixLength = 6;  // mkstemp's XXXXXX
    std::error_code ec;
    for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + suffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        const auto info = entryAt(it->path());
        if (info && S_ISREG(info->st_mode) && ownedByUs(*info)) ::unlink(it->path().c_str());
    }
}

namespace {

// The first free name for a copy of `path`; nullopt when a thousand are taken.
std::optional<std::filesystem::path> asideName(const std::filesystem::path& path, const std::string& stamp) {
    const std::string base = path.string() + ".corrupt-" + stamp;
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n) {
        if (n > 1000) return std::nullopt;
        target = base + "-" + std::to_string(n);
    }
    return target;
}

}  // namespace

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& stamp) {
    const auto original = entryAt(path);
    if (original && S_ISREG(original->st_mode) && !ownedByUs(*original)) return std::nullopt;
    const auto target = asideName(path, stamp);
    if (!target) return std::nullopt;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) != 0 &&
        ((errno != EINVAL && errno != ENOSYS) || ::rename(path.c_str(), target->c_str()) != 0))
        return std::nullopt;
    // Something swapped in after the check goes back where it was.
    const auto moved = entryAt(*target);
    if (original && (!moved || !sameFile(*moved, *original))) {
        ::renameat2(AT_FDCWD, target->c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        return std::nullopt;
    }
    return target;
}

std::optional<std::filesystem::path> copyAside(const std::filesystem::path& path, const std::string& stamp,
                                               std::string_view bytes, std::string* error) {
    const auto fail = [&](std::string why) -> std::optional<std::filesystem::path> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const auto target = asideName(path, stamp);
    if (!target) return fail("every name for a copy is taken");
    // O_EXCL: the file is surely ours, so removing it after a failure loses nothing of anyone's.
    FileDescriptor fd(::open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) return fail(errnoText("create " + target->string()));
    std::optional<std::string> why;
    if (!writeAll(fd.get(), bytes))
        why = errnoText("write");
    else if (::fsync(fd.get()) != 0)
        why = errnoText("fsync");
    else if (::close(fd.release()) != 0)
        why = errnoText("close");
    if (why) {
        ::unlink(target->c_str());
        return fail(*why);
    }
    return target;
}

}  // namespace tembrel
