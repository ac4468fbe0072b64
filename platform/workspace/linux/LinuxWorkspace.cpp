/*
 * Answers the workspace queries on Linux by joining the /proc process list, the desktop entry
 * catalog and the EWMH window manager. reload updates the catalog and the process list, then
 * rebuild describes each process into running_ with the parallel flags hasEntry_ and
 * answersForHelpers_, indexed by pid and by bundle identifier. Most queries call refreshIfStale
 * first, so calls within 500 ms share one snapshot. A process's description is cached by pid and
 * reused while its serial and the catalog's generation stay the same.
 */
#include "platform/workspace/linux/LinuxWorkspace.h"

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/workspace/linux/ApplicationLauncher.h"
#include "platform/workspace/linux/ExecCommandLine.h"
#include "platform/workspace/linux/ProgramName.h"

namespace tembrel {

namespace {

constexpr Duration kListLifetime = milliseconds(500);
constexpr int kMaxAncestors = 64;  // a bound on the parent walk, whatever /proc says

}  // namespace

LinuxWorkspace::Options LinuxWorkspace::Options::fromEnvironment() {
    Options options;
    options.applicationDirectories = DesktopEntryCatalog::defaultDirectories();
    options.locale = DesktopLocale::fromEnvironment();
    // ownPid ends the parent walk in responsibleProcess, so this program is never named
    // responsible for what it started.
    options.ownPid = static_cast<std::int32_t>(::getpid());
    return options;
}

LinuxWorkspace::LinuxWorkspace(Options options, const Clock& clock)
    : clock_(clock),
      ownPid_(options.ownPid),
      processes_(std::move(options.procRoot)),
      catalog_(std::move(options.applicationDirectories), std::move(options.locale)),
      windows_(std::move(options.display)) {}

void LinuxWorkspace::refresh() { reload(); }

void LinuxWorkspace::reload() const {
    // The time is taken before the reload, so the snapshot's age counts from when it began.
    refreshedAt_ = clock_.now();
    catalog_.update();
    processes_.refresh();
    rebuild();
}

void LinuxWorkspace::refreshIfStale() const {
    // The first call always reloads because refreshedAt_ is unset; calls at 0, 300 and 600 ms
    // reload at 0 and 600.
    if (refreshedAt_ && clock_.now() - *refreshedAt_ < kListLifetime) return;
    reload();
}

LinuxWorkspace::Described LinuxWorkspace::describe(const ProcessRecord& record) const {
    Described d;
    d.serial = record.serial;
    d.catalogGeneration = catalog_.generation();
    RunningApplication& app = d.app;
    app.processIdentifier = record.pid;
    const DesktopEntry* entry =
        record.flatpakId ? catalog_.flatpakEntry(*record.flatpakId) : catalog_.match(record.names);
    if (record.flatpakId) {
        app.bundleIdentifier = record.flatpakId;
    } else if (entry) {
        app.bundleIdentifier = entry->id;
    } else if (!record.names.empty()) {
        app.bundleIdentifier = record.names.front();
    }
    if (entry) {
        app.localizedName = entry->name;
        if (entry->icon) app.icon = AppIcon{*entry->icon};
    } else if (!record.names.empty()) {
        app.localizedName = record.names.front();
    } else {
        app.localizedName = record.flatpakId;
    }
    // hasEntry makes a process responsible for itself; answersForHelpers lets it answer for
    // descendants, which a NoDisplay entry does not, so a helper under one keeps walking up.
    d.hasEntry = entry != nullptr || record.flatpakId.has_value();
    d.answersForHelpers = (entry && !entry->noDisplay) || record.flatpakId.has_value();
    return d;
}

void LinuxWorkspace::rebuild() const {
    const std::vector<ProcessRecord>& records = processes_.processes();
    std::unordered_map<std::int32_t, Described> described;
    described.reserve(records.size());
    running_.clear();
    hasEntry_.clear();
    answersForHelpers_.clear();
    byPid_.clear();
    byBundle_.clear();
    running_.reserve(records.size());
    hasEntry_.reserve(records.size());
    answersForHelpers_.reserve(records.size());
    for (const ProcessRecord& record : records) {
        // The previous description is moved out of described_, which is replaced wholesale at the
        // end, so processes gone from the list drop out of the cache.
        auto old = described_.find(record.pid);
        const bool current = old != described_.end() && old->second.serial == record.serial &&
                             old->second.catalogGeneration == catalog_.generation();
        const Described& d =
            described.emplace(record.pid, current ? std::move(old->second) : describe(record)).first->second;
        // Both indexes store positions in running_, which are also positions in hasEntry_ and
        // answersForHelpers_; emplace keeps the first process seen for a bundle identifier.
        byPid_.emplace(record.pid, running_.size());
        if (d.app.bundleIdentifier) byBundle_.emplace(*d.app.bundleIdentifier, running_.size());
        hasEntry_.push_back(d.hasEntry);
        answersForHelpers_.push_back(d.answersForHelpers);
        running_.push_back(d.app);
    }
    described_ = std::move(described);
}

std::int32_t LinuxWorkspace::responsibleProcess(std::int32_t pid) const {
    refreshIfStale();
    auto it = byPid_.find(pid);
    if (it == byPid_.end()) return 0;
    // A process with its own entry or a Flatpak id is its own responsible process.
    if (hasEntry_[it->second]) return pid;
    const ProcessRecord* process = processes_.process(pid);
    const std::int32_t session = process->sessionId;
    std::int32_t parent = process->parentPid;
    for (int depth = 0; depth < kMaxAncestors; ++depth) {
        // The walk ends with 0 at pid 0 or 1, at this program, or on a loop back to the start; a
        // helper 300 whose parent 200 has a shown entry in the same session gives 200.
        if (parent <= 1 || parent == ownPid_ || parent == pid) return 0;
        const ProcessRecord* ancestor = processes_.process(parent);
        // A parent in another session, as a shell that started a program, is never made
        // responsible for it.
        if (!ancestor || ancestor->sessionId != session) return 0;
        if (answersForHelpers_[byPid_.at(parent)]) return parent;
        parent = ancestor->parentPid;
    }
    return 0;
}

ResponsibilityFunction LinuxWorkspace::responsibilityFunction() const {
    // The function captures this, so it must not outlive the workspace.
    return [this](std::int32_t pid) { return responsibleProcess(pid); };
}

std::vector<RunningApplication> LinuxWorkspace::runningApplications() const {
    refreshIfStale();
    return running_;
}

std::optional<RunningApplication> LinuxWorkspace::runningApplication(std::int32_t pid) const {
    refreshIfStale();
    auto it = byPid_.find(pid);
    if (it == byPid_.end()) return std::nullopt;
    return running_[it->second];
}

std::optional<RunningApplication> LinuxWorkspace::runningApplication(const std::string& bundleIdentifier) const {
    refreshIfStale();
    auto it = byBundle_.find(bundleIdentifier);
    if (it == byBundle_.end()) return std::nullopt;
    return running_[it->second];
}

std::optional<RunningApplication> LinuxWorkspace::frontmostApplication() const {
    // The pid comes straight from the window manager; runningApplication then refreshes and gives
    // none for a pid missing from the snapshot.
    const std::optional<std::int32_t> pid = windows_.activeWindowProcess();
    if (!pid) return std::nullopt;
    return runningApplication(*pid);
}

std::optional<std::string> LinuxWorkspace::applicationLocation(const std::string& bundleIdentifier) const {
    refreshIfStale();
    const DesktopEntry* entry = catalog_.entry(bundleIdentifier);
    // A bundle identifier may be a desktop file id or, for Flatpak processes, an application id,
    // so both lookups are tried.
    if (!entry) entry = catalog_.flatpakEntry(bundleIdentifier);
    if (!entry) return std::nullopt;
    return entry->location;
}

std::string LinuxWorkspace::displayName(const std::string& location) const {
    refreshIfStale();
    if (const DesktopEntry* entry = catalog_.entryAt(location)) return entry->name;
    std::string name = baseName(location);
    // A location outside the catalog, such as /tmp/foo.desktop, gives "foo".
    if (name.ends_with(".desktop")) name.resize(name.size() - std::string_view(".desktop").size());
    return name;
}

std::optional<AppIcon> LinuxWorkspace::icon(const std::string& location) const {
    refreshIfStale();
    const DesktopEntry* entry = catalog_.entryAt(location);
    if (!entry || !entry->icon) return std::nullopt;
    return AppIcon{*entry->icon};
}

bool LinuxWorkspace::activate(const RunningApplication& app) {
    refreshIfStale();
    // The window may belong to another process of the same application (its main process).
    std::vector<std::int32_t> pids{app.processIdentifier};
    if (app.bundleIdentifier) {
        // Every other process with the same bundle identifier is offered too, with the given
        // process first in the list.
        for (const RunningApplication& other : running_)
            if (other.bundleIdentifier == app.bundleIdentifier && other.processIdentifier != app.processIdentifier)
                pids.push_back(other.processIdentifier);
    }
    return windows_.activateWindowOf(pids);
}

void LinuxWorkspace::openApplication(const std::string& location) {
    refreshIfStale();
    // Only an installed entry is ever started: the location is looked up, not read as given.
    const DesktopEntry* entry = catalog_.entryAt(location);
    if (!entry) {
        logLine("No application to open at " + location);
        return;
    }
    if (!entry->exec) {
        logLine("Cannot open " + entry->name + ": its desktop entry has no command");
        return;
    }
    // The fields feed %c, %i and %k with the entry's name, icon and location.
    const auto argv = ExecCommandLine::arguments(*entry->exec, {entry->name, entry->icon, entry->location});
    if (!argv) {
        logLine("Cannot open " + entry->name + ": its desktop entry's command is not valid");
        return;
    }
    // Failures are only logged; the caller learns nothing of whether the application started.
    if (!launchDetached(*argv, entry->path)) logLine("Could not start " + entry->name);
}

}  // namespace tembrel
