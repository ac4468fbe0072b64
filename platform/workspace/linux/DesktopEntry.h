#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/workspace/linux/DesktopLocale.h"

namespace tembrel {

// The keys of an application's desktop entry that the workspace uses. Every
// value is valid UTF-8, with the string escapes (\s \n \t \r \\) undone.
struct DesktopEntry {
    std::string id;        // desktop file id without ".desktop", e.g. "org.example.Player"
    std::string location;  // the file's path
    std::string name;      // Name in the best matching locale, else Name
    std::optional<std::string> icon;
    std::optional<std::string> exec;
    std::optional<std::string> path;  // the folder the command runs in
    std::optional<std::string> tryExec;
    std::optional<std::string> startupWMClass;
    std::optional<std::string> flatpakId;  // X-Flatpak: exported by Flatpak for that application
    bool noDisplay = false;
    bool hidden = false;  // deleted: hides entries of the same id further down the search path

    // The "Desktop Entry" group of a key file. None when the text has no such
    // group or is not of Type Application, or when a visible entry has no Name.
    static std::optional<DesktopEntry> parse(std::string_view text, const DesktopLocale& locale);
};

}  // namespace tembrel
