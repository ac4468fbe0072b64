/*
 * Checks by name, with lstat and stat, whether root may write a file. Each folder from "/" down to
 * the file's parent is judged in turn, then the file itself, and the first reason found is
 * returned.
 */
#include "platform/prefs/RootOwnedPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tembrel {

namespace {

std::optional<std::string> whyNotRootsFolder(const std::filesystem::path& folder, bool isTheFolder) {
    struct stat entry {};
    if (::lstat(folder.c_str(), &entry) != 0) return std::nullopt;  // missing: root would make it
    if (S_ISLNK(entry.st_mode)) {
        if (isTheFolder) return folder.string() + " is a link";
        struct stat target {};
        // A link above the folder must be root's and resolve to a root-owned target; a dangling
        // link fails stat and is refused.
        if (entry.st_uid != 0 || ::stat(folder.c_str(), &target) != 0 || target.st_uid != 0)
            return folder.string() + " is a link root does not own";
        return std::nullopt;
    }
    if (entry.st_uid != 0) return folder.string() + " belongs to another user";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> whyNotRootOwnedPath(const std::filesystem::path& file) {
    // Any other effective user returns at once.
    if (::geteuid() != 0) return std::nullopt;
    const std::filesystem::path path = std::filesystem::absolute(file).lexically_normal();
    const std::filesystem::path folder = path.parent_path();
    std::filesystem::path prefix;
    // Iterating the parent yields "/" first, so prefix grows as "/", "/a", "/a/b"; only the last
    // equals folder and may not be a link.
    for (const auto& part : folder) {
        prefix /= part;
        if (auto why = whyNotRootsFolder(prefix, prefix == folder)) return why;
    }
    struct stat entry {};
    // A missing file is accepted, since root would create it.
    if (::lstat(path.c_str(), &entry) != 0) return std::nullopt;
    if (S_ISLNK(entry.st_mode)) return path.string() + " is a link";
    if (entry.st_uid != 0) return path.string() + " belongs to another user";
    return std::nullopt;
}

}  // namespace tembrel
