#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tembrel {

struct FileReading {
    // missing: nothing there. denied: there, but we may not read it (it is
    // not ours to replace). unreadable: there, but not a regular file we can
    // read within the size limit.
    enum class Status { ok, missing, denied, unreadable };
    Status status = Status::missing;
    std::string bytes;  // when ok
    std::int64_t modified = 0;  // when ok: the file's modification time, in nanoseconds
    std::string error;  // why, when denied or unreadable
    // A regular file owned by another user (read, or too large to read): not
    // ours to replace, set aside or write through.
    bool foreign = false;
};

inline constexpr std::size_t defaultFileReadLimit = 16 * 1024 * 1024;

// Reads a whole regular file of at most maxBytes without ever blocking: the
// file is opened non-blocking and checked before a byte is read, so a FIFO, a
// device or a folder at the path is unreadable at once, and a larger file is
// never read into memory. Symbolic links are followed.
FileReading readWholeFile(const std::filesystem::path& path, std::size_t maxBytes = defaultFileReadLimit);

// Where a write to `path` lands: symbolic links followed to their final
// target, which need not exist yet.
std::filesystem::path resolvedWriteTarget(const std::filesystem::path& path);

// Replaces the file at `path` so that readers see the old or the new contents,
// never a mix: a temporary file beside it is written, flushed to disk and
// renamed over it. A symbolic link is written through (the temporary file goes
// beside its target, so the link stays), and the file keeps its permission
// bits; a new file is private to the user. Only a regular file that the
// effective user owns is replaced, also for root: anything else at the target,
// or a file that turns up or is swapped in while we write, is left as it is
// and the write fails. Creates the folder when needed. Returns an error text
// on failure, when no temporary file is left behind and the file is untouched.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writes to `path` left behind in a process
// killed mid-write; only regular files of the effective user, never another
// user's. Only safe while no write is under way (under the lock).
void removeStaleTemporaryFiles(const std::filesystem::path& path);

// Renames `path` to "<path>.corrupt-<stamp>", adding "-2", "-3"... when that
// name is taken, so no earlier copy is overwritten. A regular file owned by
// another user is not moved. Returns the new path, nullopt on failure.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& stamp);

// Saves `bytes` (what was read from `path`) as a new file named as moveAside
// names it, private to the user, and leaves `path` in place. A copy that
// cannot be written whole (a full disk) is removed again: nothing is left
// behind. Returns the copy's path, or nullopt with the reason in *error.
std::optional<std::filesystem::path> copyAside(const std::filesystem::path& path, const std::string& stamp,
                                               std::string_view bytes, std::string* error = nullptr);

}  // namespace tembrel
