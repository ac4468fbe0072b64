#include "platform/prefs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace tembrel {

namespace {

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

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

}  // namespace

FileReading readWholeFile(const std::filesystem::path& path) {
    FileReading reading;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return reading;
        reading.status = FileReading::Status::failed;
        reading.error = errnoText("open");
        return reading;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reading.status = FileReading::Status::failed;
        reading.error = "not a regular file";
        return reading;
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            reading.status = FileReading::Status::failed;
            reading.error = errnoText("read");
            reading.bytes.clear();
            return reading;
        }
        if (n == 0) break;
        reading.bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    reading.status = FileReading::Status::ok;
    return reading;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "create folder: " + ec.message();

    std::string pattern = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) return errnoText("create temporary file");
    const std::filesystem::path temporary = pattern;

    std::optional<std::string> error;
    if (!writeAll(fd.get(), bytes))
        error = errnoText("write");
    else if (::fsync(fd.get()) != 0)
        error = errnoText("fsync");
    else if (::close(fd.release()) != 0)
        error = errnoText("close");
    else if (::rename(temporary.c_str(), path.c_str()) != 0)
        error = errnoText("rename");

    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolder(folder);
    return std::nullopt;
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& stamp,
                                               bool keepOriginal) {
    const std::string base = path.string() + ".corrupt-" + stamp;
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n) {
        if (n > 1000) return std::nullopt;
        target = base + "-" + std::to_string(n);
    }
    if (keepOriginal)
        std::filesystem::copy_file(path, target, std::filesystem::copy_options::none, ec);
    else
        std::filesystem::rename(path, target, ec);
    if (ec) return std::nullopt;
    return target;
}

}  // namespace tembrel
