#include "platform/workspace/linux/DesktopEntryCatalog.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/Strings.h"
#include "platform/workspace/linux/ExecCommandLine.h"
#include "platform/workspace/linux/ProgramName.h"

namespace fs = std::filesystem;

namespace tembrel {

namespace {

constexpr int kMaxFolderDepth = 4;                 // applications/<vendor>/<...>; guards symlink loops
constexpr std::uintmax_t kMaxEntrySize = 1 << 20;  // larger files are no desktop entries

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> readSmallFile(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxEntrySize) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Programs that start other programs name none of them: interpreters, and
// launchers whose process soon becomes (or hands over to) another one.
bool isProgramKey(const std::string& program) {
    static constexpr std::array<std::string_view, 8> launchers{"flatpak", "xdg-open",  "gio",       "gtk-launch",
                                                               "pkexec",  "sudo",      "kioclient", "kioclient5"};
    return !isInterpreter(program) && std::find(launchers.begin(), launchers.end(), program) == launchers.end();
}

// The id, and for a reverse-DNS id its last part ("org.example.Player" gives "player" too), in lower case.
bool idNames(const DesktopEntry& e, std::string_view lowerKey) {
    const std::string id = asciiLower(e.id);
    if (id == lowerKey) return true;
    const std::size_t dot = id.find_last_of('.');
    return dot != std::string::npos && std::string_view(id).substr(dot + 1) == lowerKey;
}

// An absolute path from the environment, or none (relative ones are invalid there).
std::optional<fs::path> absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

}  // namespace

DesktopEntryCatalog::DesktopEntryCatalog(std::vector<fs::path> directories, DesktopLocale locale)
    : directories_(std::move(directories)),
      locale_(std::move(locale)),
      inotify_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}

DesktopEntryCatalog::~DesktopEntryCatalog() {
    if (inotify_ >= 0) ::close(inotify_);
}

bool DesktopEntryCatalog::changesPending() {
    if (inotify_ < 0) return false;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
    }
    return any;
}

std::vector<fs::path> DesktopEntryCatalog::defaultDirectories() {
    std::vector<fs::path> dataDirs;
    const std::optional<fs::path> home = absoluteFromEnv("HOME");
    if (auto dataHome = absoluteFromEnv("XDG_DATA_HOME")) {
        dataDirs.push_back(*dataHome);
    } else if (home) {
        dataDirs.push_back(*home / ".local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        if (dir.starts_with('/')) dataDirs.emplace_back(dir);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (home) dataDirs.push_back(*home / ".local/share/flatpak/exports/share");
    dataDirs.emplace_back("/var/lib/flatpak/exports/share");

    std::vector<fs::path> result;
    for (const fs::path& dir : dataDirs) {
        fs::path apps = (dir / "applications").lexically_normal();
        if (std::find(result.begin(), result.end(), apps) == result.end()) result.push_back(std::move(apps));
    }
    return result;
}

std::optional<fs::file_time_type> DesktopEntryCatalog::stamp(const fs::path& folder) const {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    const auto time = fs::last_write_time(folder, ec);
    if (ec) return std::nullopt;
    return time;
}

void DesktopEntryCatalog::update() {
    const bool events = changesPending();  // always drained, so old events do not linger
    if (scanned_ && !events) {
        const bool changed = std::any_of(stamps_.begin(), stamps_.end(),
                                         [this](const auto& s) { return stamp(s.first) != s.second; });
        if (!changed) return;
    }
    scan();
}

void DesktopEntryCatalog::scan() {
    scanned_ = true;
    ++generation_;
    stamps_.clear();
    entries_.clear();
    for (Index* index : {&byId_, &byLocation_, &byFlatpak_, &byProgram_, &byTryExec_, &byWMClass_, &byIdName_})
        index->clear();

    std::unordered_map<std::string, bool> seenIds;  // id -> taken (also by a Hidden entry)
    for (const fs::path& root : directories_) {
        // Locations are handed out as text; a folder whose path is not UTF-8 cannot give one.
        if (makeValidUtf8(root.native()) != root.native()) continue;
        stamps_.emplace_back(root, stamp(root));
        if (stamps_.back().second) scanFolder(root, root, 0, seenIds);
    }

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const DesktopEntry& e = entries_[i];
        byId_.emplace(e.id, i);
        byLocation_.emplace(e.location, i);
        if (e.flatpakId) byFlatpak_.emplace(*e.flatpakId, i);
        const std::optional<std::string> program = e.exec ? ExecCommandLine::programName(*e.exec) : std::nullopt;
        // Flatpak's own launcher runs every Flatpak application: those match by id alone.
        if (e.flatpakId || (program && *program == "flatpak")) continue;
        if (program && isProgramKey(*program)) addToIndex(byProgram_, *program, i);
        if (e.tryExec) {
            const std::string tryExec = baseName(*e.tryExec);
            if (isProgramKey(tryExec)) addToIndex(byTryExec_, tryExec, i);
        }
        if (e.startupWMClass) addToIndex(byWMClass_, asciiLower(*e.startupWMClass), i);
        addToIndex(byIdName_, asciiLower(e.id), i);
        if (auto dot = e.id.find_last_of('.'); dot != std::string::npos && dot + 1 < e.id.size())
            addToIndex(byIdName_, asciiLower(e.id.substr(dot + 1)), i);
    }
}

void DesktopEntryCatalog::scanFolder(const fs::path& root, const fs::path& folder, int depth,
                                     std::unordered_map<std::string, bool>& seenIds) {
    if (folder != root) stamps_.emplace_back(folder, stamp(folder));
    // Watched before it is read, so that no change after the read goes unseen.
    constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_ >= 0) inotify_add_watch(inotify_, folder.c_str(), kChanges);
    std::error_code ec;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            if (depth < kMaxFolderDepth) folders.push_back(it->path());
        } else if (it->path().extension() == ".desktop" && it->is_regular_file(typeError)) {
            files.push_back(it->path());
        }
    }
    // Sorted, so that the outcome does not depend on the order the folder lists.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());

    for (const fs::path& file : files) {
        std::string relative = file.lexically_relative(root).string();
        // Ids are stored keys; a file name that is not UTF-8 cannot give one.
        if (makeValidUtf8(relative) != relative) continue;
        relative.resize(relative.size() - std::string_view(".desktop").size());
        std::replace(relative.begin(), relative.end(), '/', '-');
        if (seenIds.contains(relative)) continue;  // an earlier folder has this id
        const std::optional<std::string> text = readSmallFile(file);
        if (!text) continue;
        std::optional<DesktopEntry> entry = DesktopEntry::parse(*text, locale_);
        if (!entry) continue;
        seenIds.emplace(relative, true);
        if (entry->hidden) continue;
        entry->id = std::move(relative);
        entry->location = file.string();
        entries_.push_back(std::move(*entry));
    }
    for (const fs::path& sub : folders) scanFolder(root, sub, depth + 1, seenIds);
}

void DesktopEntryCatalog::addToIndex(Index& index, std::string key, std::size_t at) {
    if (key.empty()) return;
    // Several entries may run one program (a launcher's games, a suite's
    // parts): the one whose id names the program comes first, then a shown
    // entry before a NoDisplay one, then the earlier one.
    auto rank = [this, lower = asciiLower(key)](std::size_t i) {
        return (idNames(entries_[i], lower) ? 0 : 2) + (entries_[i].noDisplay ? 1 : 0);
    };
    auto [it, inserted] = index.try_emplace(std::move(key), at);
    if (!inserted && rank(at) < rank(it->second)) it->second = at;
}

const DesktopEntry* DesktopEntryCatalog::entry(std::string_view id) const {
    auto it = byId_.find(std::string(id));
    return it == byId_.end() ? nullptr : &entries_[it->second];
}

const DesktopEntry* DesktopEntryCatalog::entryAt(std::string_view location) const {
    auto it = byLocation_.find(std::string(location));
    return it == byLocation_.end() ? nullptr : &entries_[it->second];
}

const DesktopEntry* DesktopEntryCatalog::flatpakEntry(std::string_view appId) const {
    // The application's main entry carries its id; others it exports only name it in X-Flatpak.
    if (const DesktopEntry* main = entry(appId)) return main;
    auto it = byFlatpak_.find(std::string(appId));
    return it == byFlatpak_.end() ? nullptr : &entries_[it->second];
}

const DesktopEntry* DesktopEntryCatalog::match(const std::vector<std::string>& processNames) const {
    auto find = [this](const Index& index, const std::string& key) -> const DesktopEntry* {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &entries_[it->second];
    };
    for (const Index* index : {&byProgram_, &byTryExec_})
        for (const std::string& name : processNames)
            if (const DesktopEntry* e = find(*index, name)) return e;
    for (const Index* index : {&byWMClass_, &byIdName_})
        for (const std::string& name : processNames)
            if (const DesktopEntry* e = find(*index, asciiLower(name))) return e;
    return nullptr;
}

}  // namespace tembrel
