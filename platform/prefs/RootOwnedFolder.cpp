/*
 * Walks a folder path from "/" one component at a time with O_PATH descriptors. Each opened
 * folder's owner is checked with fstat, and links are refused except root-owned ones above the
 * final folder. The result owns the last descriptor; refuse records a reason and closes it, so a
 * refused result is not open. A missing folder either ends the walk neither open nor refused or,
 * with create, is made and then opened and checked like the rest. The preferences file is checked
 * last, and path() must lead through /proc back to the same inode.
 */
#include "platform/prefs/RootOwnedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/prefs/PreferencesFolder.h"

namespace tembrel {

namespace {

// O_PATH descriptors serve only as bases for *at calls and fstat and need no read permission;
// O_CLOEXEC keeps them out of child processes.
constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

RootOwnedFolder RootOwnedFolder::open(const std::filesystem::path& folder, bool create) {
    RootOwnedFolder result;
    // Captures result by reference and moves it out, so each failure can simply return
    // refuse(...).
    const auto refuse = [&](std::string why) {
        result.refused_ = std::move(why);
        if (result.fd_ >= 0) ::close(std::exchange(result.fd_, -1));
        return std::move(result);
    };
    // lexically_normal removes "." and ".." textually, so each remaining part is a real name
    // looked up in the folder already open.
    const std::filesystem::path path = std::filesystem::absolute(folder).lexically_normal();
    result.fd_ = ::open("/", folderFlags);
    if (result.fd_ < 0) return refuse(errnoText("open /"));
    std::filesystem::path prefix = "/";
    std::filesystem::path parts = path.relative_path();
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        // A trailing separator leaves an empty part, which is skipped.
        if (part->empty()) continue;
        const std::string name = part->string();
        prefix /= name;
        const bool isTheFolder = std::next(part) == parts.end();
        struct stat entry {};
        if (::fstatat(result.fd_, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            // Any error but ENOENT (EACCES, say) refuses the folder.
            if (errno != ENOENT) return refuse(errnoText("look at " + prefix.string()));
            if (!create) {
                ::close(std::exchange(result.fd_, -1));
                return result;
            }
            // Made by root, so root's own; looked at again as it is opened below.
            if (::mkdirat(result.fd_, name.c_str(), 0777) != 0 && errno != EEXIST)
                return refuse(errnoText("create " + prefix.string()));
            // A zeroed stat is not a link, so the new folder takes the O_NOFOLLOW branch.
            entry = {};
        }
        int next;
        if (S_ISLNK(entry.st_mode)) {
            if (isTheFolder) return refuse(prefix.string() + " is a link");
            // Only a root-owned link is followed; its target's owner is judged after opening.
            if (entry.st_uid != 0) return refuse(prefix.string() + " is a link root does not own");
            // A link of root's above the folder (a system's /var/run, say) is followed.
            next = ::openat(result.fd_, name.c_str(), folderFlags);
        } else {
            next = ::openat(result.fd_, name.c_str(), folderFlags | O_NOFOLLOW);
        }
        if (next < 0) {
            // A link swapped in since the look: refused like one found there.
            if (errno == ELOOP || errno == ENOTDIR) return refuse(prefix.string() + " is a link or not a folder");
            return refuse(errnoText("open " + prefix.string()));
        }
        ::close(result.fd_);
        result.fd_ = next;
        struct stat opened {};
        if (::fstat(result.fd_, &opened) != 0) return refuse(errnoText("look at " + prefix.string()));
        // The owner is judged on what was opened, so a root-owned link leading to another user's
        // folder is refused with the link wording.
        if (opened.st_uid != 0) {
            return refuse(S_ISLNK(entry.st_mode) ? prefix.string() + " is a link root does not own"
                                                 : prefix.string() + " belongs to another user");
        }
    }
    // The file itself: root's own, and not a link.
    struct stat file {};
    // A missing file is accepted; an existing one is looked at without following a link.
    if (::fstatat(result.fd_, preferencesFileName, &file, AT_SYMLINK_NOFOLLOW) == 0) {
        const std::string shown = (path / preferencesFileName).string();
        if (S_ISLNK(file.st_mode)) return refuse(shown + " is a link");
        if (file.st_uid != 0) return refuse(shown + " belongs to another user");
    }
    // Every later name is reached through the descriptor; make sure that works here.
    struct stat opened {}, reached {};
    // Comparing device and inode, not names, proves the /proc path leads to this very folder;
    // without /proc mounted, the stat fails and the folder is refused.
    if (::fstat(result.fd_, &opened) != 0 || ::stat(result.path().c_str(), &reached) != 0 ||
        opened.st_dev != reached.st_dev || opened.st_ino != reached.st_ino)
        return refuse("its open folder cannot be reached through /proc/self/fd");
    return result;
}

RootOwnedFolder::~RootOwnedFolder() {
    if (fd_ >= 0) ::close(fd_);
}

RootOwnedFolder::RootOwnedFolder(RootOwnedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), refused_(std::move(other.refused_)) {}

RootOwnedFolder& RootOwnedFolder::operator=(RootOwnedFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        refused_ = std::move(other.refused_);
    }
    return *this;
}

std::filesystem::path RootOwnedFolder::path() const {
    if (fd_ < 0) return {};
    return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace tembrel
