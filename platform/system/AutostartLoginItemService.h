#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/PreferencesFolder.h"
#include "platform/system/LoginItemService.h"

namespace tembrel {

// The login item as an XDG autostart entry, "<folder>/<id>.desktop".
//
// The entry we write carries a marker key; only such a file is ours. A file
// at that path that is not ours is never overwritten or removed: registering
// fails with a message, and it reads as not registered. Our entry reads as
// enabled unless a desktop's settings marked it hidden or disabled. Without an
// absolute folder (no home folder) nothing is written and it reads as not found.
class AutostartLoginItemService final : public LoginItemService {
public:
    static constexpr const char* markerKey = "X-Tembrel-LoginItem";

    // `command` is the program and its arguments as the entry's Exec starts them.
    AutostartLoginItemService(std::filesystem::path folder, std::string id, std::vector<std::string> command);

    // "$XDG_CONFIG_HOME/autostart", or "$HOME/.config/autostart" when that is
    // unset, empty or relative; nullopt when neither gives a folder.
    static std::optional<std::filesystem::path> defaultFolder(
        const EnvironmentLookup& environment = processEnvironment);

    std::filesystem::path entryPath() const { return folder_ / (id_ + ".desktop"); }
    // The whole entry as written; nullopt when the command cannot be written
    // so that a launcher starts it (see desktopEntryExecValue).
    std::optional<std::string> entryText() const;

    LoginItemStatus status() const override;
    std::optional<std::string> registerApp() override;
    std::optional<std::string> unregisterApp() override;

private:
    std::filesystem::path folder_;
    std::string id_;
    std::vector<std::string> command_;
};

}  // namespace tembrel
