#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tembrel {

// An application icon: an icon-theme name or an image file path.
struct AppIcon {
    std::string name;

    bool operator==(const AppIcon&) const = default;
};

// A running application as the workspace reports it. The application id is
// the desktop application id (desktop entry or Flatpak id), else the
// executable name; a process may have none.
struct RunningApplication {
    std::int32_t processIdentifier = 0;
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleIdentifier;
    std::optional<AppIcon> icon;

    bool operator==(const RunningApplication&) const = default;
};

}  // namespace tembrel
