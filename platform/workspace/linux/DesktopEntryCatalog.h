#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/workspace/linux/DesktopEntry.h"
#include "platform/workspace/linux/DesktopLocale.h"

namespace tembrel {

// The installed applications: every desktop entry under the application
// folders, searched in order. The first file with a desktop file id wins; a
// Hidden one deletes that id. NoDisplay entries are installed applications
// all the same (they name their processes and can be opened); they only lose
// ties to shown entries when matching a process.
class DesktopEntryCatalog {
public:
    DesktopEntryCatalog(std::vector<std::filesystem::path> directories, DesktopLocale locale);
    ~DesktopEntryCatalog();
    DesktopEntryCatalog(const DesktopEntryCatalog&) = delete;
    DesktopEntryCatalog& operator=(const DesktopEntryCatalog&) = delete;

    // $XDG_DATA_HOME/applications (~/.local/share/applications), each
    // $XDG_DATA_DIRS/applications (/usr/local/share:/usr/share), then the
    // Flatpak exports of the user and of the system when not listed already.
    static std::vector<std::filesystem::path> defaultDirectories();

    // Reads the folders again when one of them changed: inotify reports
    // every change to a folder that existed at the last scan (also a change
    // within the same time-stamp tick as the scan), and the folders' time
    // stamps show roots that appeared or went. Otherwise this costs one
    // read of the inotify descriptor and one stat per folder.
    void update();

    const DesktopEntry* entry(std::string_view id) const;
    const DesktopEntry* entryAt(std::string_view location) const;
    // The entry Flatpak exported for an application id.
    const DesktopEntry* flatpakEntry(std::string_view appId) const;

    // The entry a process runs, by the names it goes by (best first): the
    // program of an entry's Exec, then its TryExec program, its
    // StartupWMClass (ignoring case) and its id or the id's last part
    // (ignoring case). Flatpak entries are matched by application id only.
    const DesktopEntry* match(const std::vector<std::string>& processNames) const;

    const std::vector<DesktopEntry>& entries() const { return entries_; }
    // Changes with every scan: what was matched before may match otherwise now.
    std::uint64_t generation() const { return generation_; }

private:
    using Index = std::unordered_map<std::string, std::size_t>;

    void scan();
    void scanFolder(const std::filesystem::path& root, const std::filesystem::path& folder, int depth,
                    std::unordered_map<std::string, bool>& seenIds);
    void addToIndex(Index& index, std::string key, std::size_t at);
    std::optional<std::filesystem::file_time_type> stamp(const std::filesystem::path& folder) const;

    std::vector<std::filesystem::path> directories_;
    DesktopLocale locale_;
    bool changesPending();

    int inotify_ = -1;  // -1 when unavailable: then time stamps alone tell
    bool scanned_ = false;
    std::uint64_t generation_ = 0;
    // Every folder read at the last scan, and the roots that were missing.
    std::vector<std::pair<std::filesystem::path, std::optional<std::filesystem::file_time_type>>> stamps_;

    std::vector<DesktopEntry> entries_;
    Index byId_, byLocation_, byFlatpak_, byProgram_, byTryExec_, byWMClass_, byIdName_;
};

}  // namespace tembrel
