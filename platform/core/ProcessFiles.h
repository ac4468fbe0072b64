#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tembrel {

// Reads at most limit bytes; none when the file cannot be opened. Files
// inside another process's root are that process's to make: with
// regularOnly, only a regular file is read, so a FIFO or device cannot stall
// the reader.
std::optional<std::string> readFileUpTo(const std::string& path, std::size_t limit, bool regularOnly = false);

// The text of the .flatpak-info at the root of a process's sandbox, when it
// has one ("dir" is its /proc folder, ending in '/').
std::optional<std::string> readFlatpakInfo(const std::string& dir);

// The "name=" key of the [Application] group of a sandbox's .flatpak-info.
std::optional<std::string> flatpakInfoName(std::string_view text);

}  // namespace tembrel
