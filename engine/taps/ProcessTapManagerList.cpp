// Discovery of the playing processes, the application list and the pinned drawer.
#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>

#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/AudioPropertyAccess.h"
#include "platform/core/Strings.h"

namespace tembrel {

namespace {

// Larger than any real index, so rows and drawer entries whose id is absent from the stored order
// sort after all placed ones.
constexpr std::size_t kNoPlace = std::numeric_limits<std::size_t>::max();

// First position of each identifier in the stored order.
std::unordered_map<std::string, std::size_t> placesOf(const std::vector<std::string>& order) {
    std::unordered_map<std::string, std::size_t> places;
    places.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) places.emplace(order[i], i);
    return places;
}

// An absent id and an id missing from the stored order both give kNoPlace.
std::size_t placeOf(const std::unordered_map<std::string, std::size_t>& places,
                    const std::optional<std::string>& id) {
    if (!id) return kNoPlace;
    auto it = places.find(*id);
    return it == places.end() ? kNoPlace : it->second;
}

// Moves element k so that it takes position j.
template <typename T>
void moveElement(std::vector<T>& items, std::size_t k, std::size_t j) {
    // Example with ABCDE: k=1, j=3 rotates [1,4) to give ACDBE, and B sits at 3. k=3, j=1 rotates
    // [1,4) around index 3 to give ADBCE. Both k and j must be valid indices; k equal to j does
    // nothing.
    if (k < j) {
        std::rotate(items.begin() + static_cast<std::ptrdiff_t>(k), items.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                    items.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    } else if (k > j) {
        std::rotate(items.begin() + static_cast<std::ptrdiff_t>(j), items.begin() + static_cast<std::ptrdiff_t>(k),
                    items.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    }
}

// Erases every ".app" anywhere in the name, not only a trailing one. The search restarts at the
// erase position, so "X.app.app" becomes "X".
std::string withoutAppSuffixes(std::string name) {
    static constexpr std::string_view app = ".app";
    for (std::size_t at = name.find(app); at != std::string::npos; at = name.find(app, at)) name.erase(at, app.size());
    return name;
}

}  // namespace

// A failed read of the object list yields no pids. An object whose pid or running flag cannot be
// read is skipped. Several objects may report one pid, so the result is sorted and deduplicated.
std::vector<std::int32_t> ProcessTapManager::audioOutputPIDs() const {
    std::vector<AudioObjectID> objects;
    if (readObjectIDs(hardware_, kSystemObject, {kProcessObjectListProperty}, objects) != kAudioOK) return {};
    std::vector<std::int32_t> pids;
    for (AudioObjectID object : objects) {
        std::int32_t pid = 0;
        std::uint32_t running = 0;
        if (readInt32(hardware_, object, {kProcessPIDProperty}, pid) != kAudioOK) continue;
        if (readUInt32(hardware_, object, {kProcessIsRunningOutputProperty}, running) != kAudioOK) continue;
        if (running != 0) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

// The ordinary refresh: already-tapped pids keep their chains.
void ProcessTapManager::refreshProcesses() { refresh(false); }

void ProcessTapManager::refresh(bool rebuild) {
    const std::int32_t own = workspace_.ownProcessIdentifier();

    // A tap whose device died under it (the audio server restarted) captures nothing:
    // it goes first, so that its process, still playing, is tapped again below.
    std::vector<std::int32_t> dead;
    for (const auto& [pid, tap] : taps_) {
        // Starts at 1, so a failed read counts as alive. Only an explicit 0 marks the tap dead.
        std::uint32_t alive = 1;
        if (readUInt32(hardware_, tap.aggregateDeviceID, {kDeviceIsAliveProperty}, alive) == kAudioOK && alive == 0)
            dead.push_back(pid);
    }
    for (std::int32_t pid : dead) {
        // The process object is recorded before teardownTap erases the entry, so recovery can
        // retap it through request.process.
        awaitedPIDs_[pid] = taps_.at(pid).processID;
        teardownTap(pid);
    }

    // A rebuild replaces the taps of the processes that play; the others go below.
    std::map<std::int32_t, AudioObjectID> replaced;
    // Each old aggregate id is remembered. createTaps tears down a chain it replaces itself, so a
    // pid still holding its old aggregate afterwards was not replaced, and loses its tap below.
    if (rebuild)
        for (const auto& [pid, tap] : taps_) replaced[pid] = tap.aggregateDeviceID;
    std::vector<TapRequest> requests;
    for (std::int32_t pid : audioOutputPIDs()) {
        // Our own process is never tapped. Outside a rebuild, already-tapped pids are skipped.
        if (pid == own || (!rebuild && taps_.contains(pid))) continue;
        const std::optional<RunningApplication> app = workspace_.runningApplication(pid);
        if (!app) continue;  // only applications are tapped
        requests.push_back(tapRequest(pid, *app));
    }
    createTaps(requests);  // a failure is retried at the next refresh
    for (const auto& [pid, aggregate] : replaced) {
        auto it = taps_.find(pid);
        if (it != taps_.end() && it->second.aggregateDeviceID == aggregate) teardownTap(pid);
    }

    // Still-running tapped processes, in ascending pid order; the others lose their taps.
    std::vector<std::pair<std::int32_t, RunningApplication>> running;
    running.reserve(taps_.size());
    std::vector<std::int32_t> exited;
    for (const auto& [pid, tap] : taps_) {
        if (auto app = workspace_.runningApplication(pid)) {
            running.emplace_back(pid, std::move(*app));
        } else {
            exited.push_back(pid);
        }
    }
    for (std::int32_t pid : exited) teardownTap(pid);
    // The cache is keyed by pid. Dropping pids that no longer run keeps a later process given the
    // same pid from inheriting a stale name or icon.
    std::erase_if(displayInfoCache_, [this](const auto& entry) {
        return !workspace_.runningApplication(entry.first).has_value();
    });

    std::vector<AudioProcess> rows;
    rows.reserve(running.size());
    std::unordered_set<std::string> seen;
    for (const auto& [pid, app] : running) {
        const std::optional<std::string>& bid = taps_.at(pid).bundleID;
        if (bid && !seen.insert(*bid).second) continue;  // the lowest pid stands for its application

        auto info = displayInfoCache_.find(pid);
        // Display info is computed once per pid and reused on later refreshes.
        if (info == displayInfoCache_.end()) info = displayInfoCache_.emplace(pid, names_.displayInfo(app)).first;

        const AppAudioPref pref = prefsStore_.pref(bid);
        AudioProcess row;
        row.id = pid;
        row.name = info->second.name;
        row.bundleIdentifier = bid;
        row.volume = pref.volume;
        row.isMuted = pref.isMuted;
        // Placeholder only: orderedProcesses sets the real pinned flag.
        row.isPinned = false;
        row.isActive = true;
        row.outputDeviceUID = pref.outputDeviceUID;
        row.eq = pref.eq;
        row.icon = info->second.icon;
        rows.push_back(std::move(row));
    }

    std::vector<AudioProcess> ordered = orderedProcesses(std::move(rows));
    // Assigned only when the ordered list differs from the published one. The drawer is always
    // recomputed.
    if (ordered != processes_.value()) processes_ = ordered;
    publishDrawer(ordered);
}

// The name comes from the responsible application, then the process's own application, then "PID
// 42" for pid 42. The id prefers the responsible application's. No process object is set, so
// beginTap translates the pid itself.
ProcessTapManager::TapRequest ProcessTapManager::tapRequest(std::int32_t pid, const RunningApplication& app) const {
    const std::optional<RunningApplication> responsible = names_.responsibleApplication(pid);
    const RunningApplication& source = responsible ? *responsible : app;
    std::string name = source.localizedName  ? *source.localizedName
                       : app.localizedName   ? *app.localizedName
                                             : "PID " + std::to_string(pid);
    std::optional<std::string> bundle = source.bundleIdentifier ? source.bundleIdentifier : app.bundleIdentifier;
    return {pid, std::move(name), std::move(bundle), std::nullopt};
}

// The drawer holds pinned ids with no row in the list. They are sorted by (place, id) pairs, and
// pinnedApp drops ids it cannot find as running or installed.
void ProcessTapManager::publishDrawer(const std::vector<AudioProcess>& rows) {
    std::unordered_set<std::string> listed;
    for (const AudioProcess& row : rows)
        if (row.bundleIdentifier) listed.insert(*row.bundleIdentifier);
    const auto places = placesOf(storedTextArray(orderKey));

    std::vector<std::pair<std::size_t, std::string>> idle;
    for (std::string& id : pinnedSet())
        if (!listed.contains(id)) idle.emplace_back(placeOf(places, id), std::move(id));
    // Stored order first; identifiers without a place by code point (UTF-8 bytes sort that way).
    std::sort(idle.begin(), idle.end());

    std::vector<PinnedApp> drawer;
    drawer.reserve(idle.size());
    for (const auto& [place, id] : idle)
        if (auto entry = pinnedApp(id)) drawer.push_back(std::move(*entry));
    if (drawer != pinnedInactive_.value()) pinnedInactive_ = std::move(drawer);
}

// Rows are sorted pinned first, then by stored place, then by a localized case-insensitive name
// comparison. stable_sort keeps the incoming order of rows that tie on all three.
std::vector<AudioProcess> ProcessTapManager::orderedProcesses(std::vector<AudioProcess> rows) const {
    const std::vector<std::string> pinnedIDs = pinnedSet();
    const std::unordered_set<std::string> pinned(pinnedIDs.begin(), pinnedIDs.end());
    const auto places = placesOf(storedTextArray(orderKey));

    struct Keyed {
        std::size_t place;
        AudioProcess row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (AudioProcess& row : rows) {
        row.isPinned = row.bundleIdentifier && pinned.contains(*row.bundleIdentifier);
        keyed.push_back({placeOf(places, row.bundleIdentifier), std::move(row)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Returning a's flag puts pinned rows before unpinned ones.
        if (a.row.isPinned != b.row.isPinned) return a.row.isPinned;
        if (a.place != b.place) return a.place < b.place;
        return localizedCaseInsensitiveCompare(a.row.name, b.row.name) < 0;
    });
    rows.clear();
    for (Keyed& k : keyed) rows.push_back(std::move(k.row));
    return rows;
}

// Name and icon are cached per id. The running flag and levels are read fresh on each call. A
// running application's name falls back to the id itself. An id that is neither running nor
// located returns before caching, so it is looked up again next time.
std::optional<PinnedApp> ProcessTapManager::pinnedApp(const std::string& bundleID) {
    const std::optional<RunningApplication> running = workspace_.runningApplication(bundleID);
    auto info = pinnedInfoCache_.find(bundleID);
    if (info == pinnedInfoCache_.end()) {
        DisplayInfo found;
        if (running) {
            found = {running->localizedName.value_or(bundleID), running->icon};
        } else if (auto location = workspace_.applicationLocation(bundleID)) {
            found = {withoutAppSuffixes(workspace_.displayName(*location)), workspace_.icon(*location)};
        } else {
            return std::nullopt;  // not installed
        }
        info = pinnedInfoCache_.emplace(bundleID, std::move(found)).first;
    }
    const AppAudioPref pref = prefsStore_.pref(bundleID);
    return PinnedApp{bundleID, info->second.name, info->second.icon, running.has_value(), pref.volume, pref.isMuted};
}

// The tap's id comes first; otherwise the id of the row with that pid, which may itself be empty.
std::optional<std::string> ProcessTapManager::bundleID(std::int32_t pid) const {
    if (auto it = taps_.find(pid); it != taps_.end() && it->second.bundleID) return it->second.bundleID;
    for (const AudioProcess& row : processes_.value())
        if (row.id == pid) return row.bundleIdentifier;
    return std::nullopt;
}

// The refresh afterwards moves the row between the pinned and unpinned groups and updates the
// drawer.
void ProcessTapManager::togglePin(std::int32_t pid) {
    const std::optional<std::string> bid = bundleID(pid);
    if (!bid) return;  // a row without an application id cannot be pinned
    std::vector<std::string> pinned = pinnedSet();
    if (auto it = std::find(pinned.begin(), pinned.end(), *bid); it != pinned.end()) {
        pinned.erase(it);
    } else {
        pinned.push_back(*bid);
    }
    storeTextArray(pinnedKey, pinned);
    refreshProcesses();
}

// Works by id, so drawer entries with no pid can be unpinned. An id that is not pinned just stores
// the list unchanged.
void ProcessTapManager::unpin(const std::string& bundleID) {
    std::vector<std::string> pinned = pinnedSet();
    std::erase(pinned, bundleID);
    storeTextArray(pinnedKey, pinned);
    refreshProcesses();
}

// The new stored order is the visible ids in their new order, then stored ids not visible, in
// their old relative order. Example: stored [c,x,a,b] with rows a,b,c, moving c onto a, gives rows
// c,a,b and order [c,a,b,x].
void ProcessTapManager::moveProcess(std::int32_t from, std::int32_t to) {
    if (from == to) return;
    std::vector<AudioProcess> rows = processes_.value();
    auto fromIt = std::find_if(rows.begin(), rows.end(), [from](const AudioProcess& r) { return r.id == from; });
    auto toIt = std::find_if(rows.begin(), rows.end(), [to](const AudioProcess& r) { return r.id == to; });
    if (fromIt == rows.end() || toIt == rows.end()) return;
    if (fromIt->isPinned != toIt->isPinned) return;  // pinned and unpinned rows never mix
    moveElement(rows, static_cast<std::size_t>(fromIt - rows.begin()), static_cast<std::size_t>(toIt - rows.begin()));

    std::vector<std::string> order;
    for (const AudioProcess& row : rows)
        if (row.bundleIdentifier) order.push_back(*row.bundleIdentifier);
    processes_ = std::move(rows);
    const std::unordered_set<std::string> moved(order.begin(), order.end());
    for (std::string& id : storedTextArray(orderKey))
        if (!moved.contains(id)) order.push_back(std::move(id));
    storeTextArray(orderKey, order);
}

// The order written is the pinned rows as listed, then the reordered drawer, then every other
// stored id. That keeps pinned rows ahead of drawer entries in the shared order.
void ProcessTapManager::movePinnedApp(const std::string& from, const std::string& to) {
    if (from == to) return;
    std::vector<PinnedApp> drawer = pinnedInactive_.value();
    auto fromIt = std::find_if(drawer.begin(), drawer.end(), [&](const PinnedApp& p) { return p.bundleID == from; });
    auto toIt = std::find_if(drawer.begin(), drawer.end(), [&](const PinnedApp& p) { return p.bundleID == to; });
    if (fromIt == drawer.end() || toIt == drawer.end()) return;
    moveElement(drawer, static_cast<std::size_t>(fromIt - drawer.begin()),
                static_cast<std::size_t>(toIt - drawer.begin()));

    std::vector<std::string> order;
    for (const AudioProcess& row : processes_.value())
        if (row.isPinned && row.bundleIdentifier) order.push_back(*row.bundleIdentifier);
    for (const PinnedApp& entry : drawer) order.push_back(entry.bundleID);
    pinnedInactive_ = std::move(drawer);
    const std::unordered_set<std::string> moved(order.begin(), order.end());
    for (std::string& id : storedTextArray(orderKey))
        if (!moved.contains(id)) order.push_back(std::move(id));
    storeTextArray(orderKey, order);
}

// A running application is brought forward; otherwise it is launched from its located bundle. With
// neither, nothing happens.
void ProcessTapManager::openApp(const std::string& bundleID) {
    if (auto running = workspace_.runningApplication(bundleID)) {
        workspace_.activate(*running);
        return;
    }
    if (auto location = workspace_.applicationLocation(bundleID)) workspace_.openApplication(*location);
}

std::optional<RunningApplication> ProcessTapManager::responsibleApplication(std::int32_t pid) const {
    return names_.responsibleApplication(pid);
}

DisplayInfo ProcessTapManager::displayInfo(const RunningApplication& app) const { return names_.displayInfo(app); }

}  // namespace tembrel
