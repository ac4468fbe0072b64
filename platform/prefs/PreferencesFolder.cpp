/*
 * Resolves per-user folders from XDG base-directory variables through an injectable lookup, so
 * callers can supply their own environment instead of the process's.
 */
#include "platform/prefs/PreferencesFolder.h"

#include <cstdlib>

namespace tembrel {

std::optional<std::string> processEnvironment(const std::string& name) {
    // getenv's pointer is copied at once; a variable set but empty yields an empty string, not
    // nullopt.
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> preferencesFolder(const EnvironmentLookup& environment) {
    if (auto config = environment("XDG_CONFIG_HOME")) {
        const std::filesystem::path folder = *config;
        // An empty path is not absolute, so an empty XDG_CONFIG_HOME falls through to HOME like a
        // relative one.
        if (folder.is_absolute()) return folder / "tembrel";
    }
    if (auto home = environment("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".config" / "tembrel";
    return std::nullopt;
}

std::optional<std::filesystem::path> userCacheFolder(const EnvironmentLookup& environment) {
    if (auto cache = environment("XDG_CACHE_HOME")) {
        const std::filesystem::path folder = *cache;
        if (folder.is_absolute()) return folder;
    }
    if (auto home = environment("HOME"); home && !home->empty()) return std::filesystem::path(*home) / ".cache";
    return std::nullopt;
}

}  // namespace tembrel
