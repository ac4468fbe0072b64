#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tembrel {

// Running as root, everything on the way to a file must be root's own: a link
// or a folder of another user could send root's writes anywhere, and every
// file on the system is root's, so the owner of the target proves nothing.
//
// The folder is opened one step at a time from "/", no link followed except a
// root-owned one above the folder itself, and each open folder is judged by
// what it is (fstat), not by its name. path() then names the open folder
// through its descriptor (/proc/self/fd/N): files made, locked, read and
// replaced under it stay in that folder even when a name on the way is
// swapped for a link after the check. Only for root; other users keep the
// usual owner checks.
class RootOwnedFolder {
public:
    // Opens `folder`. With `create`, folders still missing are made (each
    // opened again, no link followed, right after it was made); without, a
    // missing one leaves the result neither open nor refused.
    static RootOwnedFolder open(const std::filesystem::path& folder, bool create);

    ~RootOwnedFolder();
    RootOwnedFolder(RootOwnedFolder&& other) noexcept;
    RootOwnedFolder& operator=(RootOwnedFolder&& other) noexcept;
    RootOwnedFolder(const RootOwnedFolder&) = delete;
    RootOwnedFolder& operator=(const RootOwnedFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Why root may not use the folder, or `file` in it: a link at the file or
    // the folder, a folder on the way (or a link to one above it) that root
    // does not own, or a file there of another user. nullopt when it may.
    const std::optional<std::string>& refused() const { return refused_; }
    // The open folder, reached through its descriptor; empty when not open.
    std::filesystem::path path() const;

private:
    RootOwnedFolder() = default;

    int fd_ = -1;
    std::optional<std::string> refused_;
};

}  // namespace tembrel
