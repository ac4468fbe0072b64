#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tembrel {

inline constexpr const char* preferencesFileName = "preferences.json";

// Looks up one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

std::optional<std::string> processEnvironment(const std::string& name);

// "$XDG_CONFIG_HOME/tembrel", or "$HOME/.config/tembrel" when XDG_CONFIG_HOME is
// unset, empty or relative (the base-directory rules say to ignore a relative
// one); nullopt when neither gives a folder.
std::optional<std::filesystem::path> preferencesFolder(const EnvironmentLookup& environment = processEnvironment);

// The user's cache folder by the same rules: "$XDG_CACHE_HOME", or
// "$HOME/.cache"; nullopt when neither gives a folder.
std::optional<std::filesystem::path> userCacheFolder(const EnvironmentLookup& environment = processEnvironment);

}  // namespace tembrel
