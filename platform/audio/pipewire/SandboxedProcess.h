#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tembrel {

// The pid (as this program sees it) of a process of a Flatpak application,
// found in /proc by the .flatpak-info at its root: with an inner pid, the
// process that has that pid inside its sandbox's pid namespace; without one,
// the application's lowest pid. None when no process fits.
std::optional<std::int32_t> findSandboxedProcess(const std::string& appId, std::optional<std::int32_t> innerPid,
                                                 const std::filesystem::path& procRoot = "/proc");

}  // namespace tembrel
