#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tembrel {

struct FileReading {
    enum class Status { ok, missing, failed };
    Status status = Status::missing;
    std::string bytes;  // when ok
    std::string error;  // when failed
};

// Reads a whole regular file. Anything there that is not a readable regular
// file (a folder, no permission) is `failed`, not `missing`.
FileReading readWholeFile(const std::filesystem::path& path);

// Replaces `path` so that readers see the old or the new contents, never a
// mix: a temporary file in the same folder is written, flushed to disk and
// renamed over it. Creates the folder when needed. Returns an error text on
// failure, when no temporary file is left behind and `path` is untouched.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Renames (or, with `keepOriginal`, copies) `path` to "<path>.corrupt-<stamp>",
// adding "-2", "-3"... when that name is taken, so no earlier copy is
// overwritten. Returns the new path, nullopt on failure.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& stamp,
                                               bool keepOriginal = false);

}  // namespace tembrel
