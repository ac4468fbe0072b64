/*
 * Manages the login item as an XDG autostart desktop file. readEntryState sorts the file at
 * entryPath into missing, ours, disabled ours or foreign by its type, its content and the marker
 * key. status, registerApp and unregisterApp decide from that state whether to report, write or
 * remove, and only files carrying the marker are replaced or removed. The text written comes from
 * entryText and goes through writeFileAtomically.
 */
#include "platform/system/AutostartLoginItemService.h"

#include <system_error>

#include "platform/core/Strings.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/system/BundleInfo.h"
#include "platform/system/DesktopEntry.h"

namespace tembrel {

namespace {

enum class EntryState { missing, ours, oursDisabled, foreign };

EntryState readEntryState(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status does not follow a link; an error other than not-found gives file_type::none,
    // which counts as foreign below.
    const auto type = std::filesystem::symlink_status(path, error).type();
    if (type == std::filesystem::file_type::not_found) return EntryState::missing;
    // We only ever write regular files: a link or anything else was put there by someone else.
    if (type != std::filesystem::file_type::regular) return EntryState::foreign;
    const FileReading reading = readWholeFile(path);
    // The file can vanish between the status check and the read.
    if (reading.status == FileReading::Status::missing) return EntryState::missing;
    if (reading.status != FileReading::Status::ok) return EntryState::foreign;
    const auto group = desktopEntryGroup(reading.bytes);
    if (!group) return EntryState::foreign;
    // A missing key reads as an empty string, which matches none of the values compared below.
    const auto value = [&](std::string_view key) {
        const auto it = group->find(key);
        return it == group->end() ? std::string() : it->second;
    };
    // The marker must be exactly "true"; any other value leaves the file foreign.
    if (value(AutostartLoginItemService::markerKey) != "true") return EntryState::foreign;
    // Desktops refuse an entry that is not UTF-8 (one of ours written by an earlier version).
    if (makeValidUtf8(reading.bytes) != reading.bytes) return EntryState::oursDisabled;
    // Desktops switch an autostart entry off by marking it rather than removing it.
    if (value("Hidden") == "true" || value("X-GNOME-Autostart-enabled") == "false") return EntryState::oursDisabled;
    return EntryState::ours;
}

std::string foreignEntryMessage(const std::filesystem::path& path) {
    return "the autostart entry " + path.string() + " was not made by " + BundleInfo::displayName +
           " and is left as it is";
}

}  // namespace

AutostartLoginItemService::AutostartLoginItemService(std::filesystem::path folder, std::string id,
                                                     std::vector<std::string> command)
    : folder_(std::move(folder)), id_(std::move(id)), command_(std::move(command)) {}

// Same rules as preferencesFolder, ending in "autostart" instead of the program's folder.
std::optional<std::filesystem::path> AutostartLoginItemService::defaultFolder(const EnvironmentLookup& environment) {
    if (auto config = environment("XDG_CONFIG_HOME")) {
        const std::filesystem::path folder = *config;
        if (folder.is_absolute()) return folder / "autostart";
    }
    if (auto home = environment("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".config" / "autostart";
    return std::nullopt;
}

std::optional<std::string> AutostartLoginItemService::entryText() const {
    const auto exec = desktopEntryExecValue(command_);
    if (!exec) return std::nullopt;
    // The marker and X-GNOME-Autostart-enabled=true make a fresh entry read back as ours, so
    // status reports enabled.
    return std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + BundleInfo::displayName + "\n" +
           "Exec=" + *exec + "\n" + "Terminal=false\n" + "X-GNOME-Autostart-enabled=true\n" + markerKey +
           "=true\n";
}

LoginItemStatus AutostartLoginItemService::status() const {
    // Without an absolute folder, there is no place to look.
    if (!folder_.is_absolute()) return LoginItemStatus::notFound;
    // Missing, foreign and disabled entries all report notRegistered.
    return readEntryState(entryPath()) == EntryState::ours ? LoginItemStatus::enabled
                                                           : LoginItemStatus::notRegistered;
}

// Returns nullopt on success, otherwise a message; an entry of ours, enabled or disabled, is
// rewritten, which turns a disabled one back on.
std::optional<std::string> AutostartLoginItemService::registerApp() {
    const std::filesystem::path path = entryPath();
    // Without a home folder there is no autostart folder; never write relative to the working folder.
    if (!folder_.is_absolute()) return std::string("there is no autostart folder");
    if (command_.empty()) return std::string("the program's own path is not known");
    // The foreign check comes before building and writing, so a file of someone else's is never
    // replaced.
    if (readEntryState(path) == EntryState::foreign) return foreignEntryMessage(path);
    const auto text = entryText();
    // Written anyway, it would read as on while the desktop refuses to start it.
    if (!text)
        return "the command line of " + makeValidUtf8(command_.front()) +
               " cannot be written into an autostart entry that starts it";
    return writeFileAtomically(path, *text);
}

std::optional<std::string> AutostartLoginItemService::unregisterApp() {
    const std::filesystem::path path = entryPath();
    // With no folder nothing can be registered, so there is nothing to remove and it succeeds.
    if (!folder_.is_absolute()) return std::nullopt;
    switch (readEntryState(path)) {
        case EntryState::missing: return std::nullopt;
        case EntryState::foreign: return foreignEntryMessage(path);
        case EntryState::ours:
        // Disabled entries of ours are removed too, so unregistering leaves no entry behind.
        case EntryState::oursDisabled: break;
    }
    std::error_code error;
    // The error_code overload does not throw; a file gone since the check is removed without
    // error.
    std::filesystem::remove(path, error);
    if (error) return "could not remove " + path.string() + ": " + error.message();
    return std::nullopt;
}

}  // namespace tembrel
