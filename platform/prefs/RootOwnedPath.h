#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tembrel {

// Running as root, everything on the way to a file is root's own: a link or a
// folder of another user could send root's writes anywhere, and every file on
// the system is root's, so the owner of the target proves nothing. Returns why
// `file` may not be written by root: a link at the file or its folder, or a
// folder on the path (or a link to one above it) that root does not own.
// Folders still missing count as root's, since root would create them. Always
// nullopt for any other user, who keeps the usual owner checks.
std::optional<std::string> whyNotRootOwnedPath(const std::filesystem::path& file);

}  // namespace tembrel
