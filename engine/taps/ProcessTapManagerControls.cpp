// Per-application volume, mute, tone control and output device; presets; the front application's row.
#include <algorithm>
#include <cmath>

#include "engine/settings/AppAudioPrefsCoding.h"
#include "engine/taps/ProcessTapManager.h"

namespace tembrel {

// Edits a copy of the published row list and assigns the whole list back, so a row is never
// changed in place. When no row has this pid, the change is never run and processes_ is not
// assigned.
template <typename Change>
void ProcessTapManager::changeRow(std::int32_t pid, Change change) {
    std::vector<AudioProcess> rows = processes_.value();
    auto it = std::find_if(rows.begin(), rows.end(), [pid](const AudioProcess& r) { return r.id == pid; });
    if (it == rows.end()) return;
    change(*it);
    processes_ = std::move(rows);
}

// Unlike changeRow, this writes per application rather than per pid: the stored pref is keyed by
// application id, so every process of that application shares the value. A pid with no id from
// bundleID leaves the store untouched.
template <typename Change>
void ProcessTapManager::storePref(std::int32_t pid, Change change) {
    const std::optional<std::string> bid = bundleID(pid);
    if (!bid) return;  // a process without an application id is not remembered
    AppAudioPref pref = prefsStore_.pref(bid);
    change(pref);
    prefsStore_.setPref(pref, *bid);
}

// Gathers every tapped pid that shares pid's application id, so one row's control reaches all of
// that application's processes. The id can come from the row list, so pid itself need not be
// tapped. Without an id, the result is pid alone if tapped, otherwise empty.
std::vector<std::int32_t> ProcessTapManager::relatedPIDs(std::int32_t pid) const {
    std::vector<std::int32_t> pids;
    if (const std::optional<std::string> bid = bundleID(pid)) {
        for (const auto& [p, tap] : taps_)
            if (tap.bundleID == bid) pids.push_back(p);
    } else if (taps_.contains(pid)) {
        pids.push_back(pid);
    }
    return pids;
}

void ProcessTapManager::setVolume(std::int32_t pid, float volume) {
    if (!std::isfinite(volume)) return;  // NaN would pass the clamp and reach the speakers
    const float v = sanitizedAppVolume(volume);
    // Each control is the one handed to that tap's TapIOBlock in finishTap, so storing here
    // changes the running audio.
    for (std::int32_t p : relatedPIDs(pid)) taps_.at(p).control->gain.store(v, std::memory_order_relaxed);
    // Only pid's own row changes. refresh keeps one row per application id.
    changeRow(pid, [v](AudioProcess& row) { row.volume = v; });
    storePref(pid, [v](AppAudioPref& pref) { pref.volume = v; });
}

void ProcessTapManager::setMuted(bool muted, std::int32_t pid) {
    for (std::int32_t p : relatedPIDs(pid)) taps_.at(p).control->isMuted.store(muted, std::memory_order_relaxed);
    changeRow(pid, [muted](AudioProcess& row) { row.isMuted = muted; });
    storePref(pid, [muted](AppAudioPref& pref) { pref.isMuted = muted; });
}

void ProcessTapManager::setEQ(std::int32_t pid, float bass, float treble, float voice) {
    if (!std::isfinite(bass) || !std::isfinite(treble) || !std::isfinite(voice)) return;
    const AppEQ eq = sanitizedEQ(AppEQ{bass, treble, voice});
    for (std::int32_t p : relatedPIDs(pid)) taps_.at(p).control->updateEQ(eq.bass, eq.treble, eq.voice);
    changeRow(pid, [eq](AudioProcess& row) { row.eq = eq; });
    storePref(pid, [eq](AppAudioPref& pref) { pref.eq = eq; });
}

void ProcessTapManager::setOutputDevice(const std::optional<std::string>& device, std::int32_t pid) {
    // A copy: the caller's value may live in the row list that changeRow replaces.
    const std::optional<std::string> uid = device;
    changeRow(pid, [&uid](AudioProcess& row) { row.outputDeviceUID = uid; });
    storePref(pid, [&uid](AppAudioPref& pref) { pref.outputDeviceUID = uid; });
    // Collected after the pref is stored, because the recreated taps choose their device through
    // deviceUIDFor(pref). With nothing tapped, the stored device applies only when a tap is next
    // created.
    const std::vector<std::int32_t> pids = relatedPIDs(pid);
    if (pids.empty()) return;
    // The next refresh taps the playing ones again on the new device.
    for (std::int32_t p : pids) teardownTap(p);
    refreshProcesses();
}

void ProcessTapManager::applyPresetLevels(const PresetLevels& levels) {
    // What each application gets: volumes brought into 0…2; a volume that is
    // not a number keeps the stored one.
    PresetLevels applied;
    for (const auto& [bid, level] : levels) {
        AppAudioPref pref = prefsStore_.pref(bid);
        // Example: a stored volume of 0.8 with a NaN preset volume stays 0.8, and mute is still
        // taken from the preset.
        if (std::isfinite(level.volume)) pref.volume = sanitizedAppVolume(level.volume);
        pref.isMuted = level.isMuted;
        prefsStore_.setPref(pref, bid);
        applied[bid] = PresetLevel{pref.volume, pref.isMuted};
    }

    std::vector<AudioProcess> rows = processes_.value();
    bool rowsChanged = false;
    // Only volume and mute are pushed live to every tap whose application is in the preset. EQ and
    // output device stay as they are.
    for (const auto& [pid, tap] : taps_) {
        if (!tap.bundleID) continue;
        auto level = applied.find(*tap.bundleID);
        if (level == applied.end()) continue;
        tap.control->gain.store(level->second.volume, std::memory_order_relaxed);
        tap.control->isMuted.store(level->second.isMuted, std::memory_order_relaxed);
        const std::int32_t rowID = pid;
        auto row = std::find_if(rows.begin(), rows.end(), [rowID](const AudioProcess& r) { return r.id == rowID; });
        if (row != rows.end()) {
            row->volume = level->second.volume;
            row->isMuted = level->second.isMuted;
            rowsChanged = true;
        }
    }
    // Rows are assigned only when at least one row matched.
    if (rowsChanged) processes_ = std::move(rows);
    // Rebuilds the rows and the drawer from the prefs just written, so pinned-but-idle entries
    // also show the new levels.
    refreshProcesses();
}

// Rows without an application id are left out. try_emplace means a listed row wins over a drawer
// entry with the same id.
PresetLevels ProcessTapManager::currentLevels() const {
    PresetLevels levels;
    for (const AudioProcess& row : processes_.value())
        if (row.bundleIdentifier) levels[*row.bundleIdentifier] = PresetLevel{row.volume, row.isMuted};
    for (const PinnedApp& entry : pinnedInactive_.value())
        levels.try_emplace(entry.bundleID, PresetLevel{entry.volume, entry.isMuted});
    return levels;
}

// Rows are checked in list order, and the first row passing any test wins. Tests per row: same
// pid; then the same id, or the row's id is the front id followed by '.' and more. Example: front
// "a.b" matches row "a.b.helper" but not "a.bc", since 'c' is not '.'. Last, an equal localized
// name.
std::optional<AudioProcess> ProcessTapManager::frontmostProcess() const {
    const std::optional<RunningApplication> front = workspace_.frontmostApplication();
    if (!front) return std::nullopt;
    for (const AudioProcess& row : processes_.value()) {
        if (row.id == front->processIdentifier) return row;
        if (front->bundleIdentifier && row.bundleIdentifier) {
            const std::string& f = *front->bundleIdentifier;
            const std::string& r = *row.bundleIdentifier;
            if (r == f || (r.size() > f.size() && r.starts_with(f) && r[f.size()] == '.')) return row;
        }
        if (front->localizedName && *front->localizedName == row.name) return row;
    }
    return std::nullopt;
}

}  // namespace tembrel
