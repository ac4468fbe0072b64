/*
 * Turns the list's control actions into MixerStoreCalls requests and keeps the list's own state:
 * the open rows and one dragged id for each kind of drag. A drag begins when a DragItem call
 * records an id. Each drop-enter on another item then asks for a move toward that target, and a
 * drop or drag end clears the id. Row calls use the AudioProcess as the row last showed it.
 */
#include "ui/mixer/model/AppListController.h"

#include <utility>

namespace tembrel {

AppListController::AppListController(MixerStoreCalls& calls, std::shared_ptr<AppStorageBool> pinnedDrawerOpen)
    : calls_(calls), pinnedDrawerOpen_(std::move(pinnedDrawerOpen)) {}

void AppListController::setVolume(const AudioProcess& p, float volume) {
    calls_.setVolume(p.id, volume);
    calls_.setActivePresetID(std::nullopt);
}

void AppListController::toggleMute(const AudioProcess& p) {
    // Sends the inverse of the mute state the row last showed, not a value read back from the
    // store.
    calls_.setMuted(!p.isMuted, p.id);
    calls_.setActivePresetID(std::nullopt);
}

void AppListController::togglePin(const AudioProcess& p) {
    // A process without a bundle identifier cannot be pinned, so nothing is sent.
    if (!p.bundleIdentifier) return;  // the button is disabled; nothing to pin
    calls_.togglePin(p.id);
}

void AppListController::toggleExpanded(std::int32_t pid) {
    // erase returns the count removed: 1 closes an open row, and 0 means the row was closed, so it
    // is inserted.
    if (!expanded_.erase(pid)) expanded_.insert(pid);
}

void AppListController::setOutputDevice(const AudioProcess& p, const std::optional<std::string>& uid) {
    calls_.setOutputDevice(uid, p.id);
}

void AppListController::setEQBand(const AudioProcess& p, EQBand band, float v) {
    // Only the moved band is snapped; the other two come from p.eq unchanged. For example, bass 2
    // and voice 1 are sent again alongside the new treble.
    const AppEQ eq = withBand(p.eq, band, snapBand(v));
    calls_.setEQ(p.id, eq.bass, eq.treble, eq.voice);
}

void AppListController::resetSound(const AudioProcess& p) { calls_.setEQ(p.id, 0, 0, 0); }

// Writes the inverse of the flag's current stored value.
void AppListController::togglePinnedDrawer() { pinnedDrawerOpen_->set(!pinnedDrawerOpen_->value().value()); }

void AppListController::openPinnedApp(const PinnedApp& e) { calls_.openApp(e.bundleID); }

void AppListController::unpinApp(const PinnedApp& e) { calls_.unpin(e.bundleID); }

std::string AppListController::appRowDragItem(std::int32_t pid) {
    draggingID_ = pid;
    // The payload is the pid as decimal text, so pid 4213 gives "4213".
    return std::to_string(pid);
}

std::string AppListController::pinnedRowDragItem(const std::string& bundleID) {
    draggingPinnedID_ = bundleID;
    return bundleID;
}

bool AppListController::appRowDropEntered(std::int32_t target) {
    // Each enter over a different row asks for a move, so passing over several rows moves the
    // dragged one step by step.
    if (!draggingID_ || *draggingID_ == target) return false;
    calls_.moveProcess(*draggingID_, target);
    return true;
}

bool AppListController::pinnedRowDropEntered(const std::string& target) {
    if (!draggingPinnedID_ || *draggingPinnedID_ == target) return false;
    // A copy: the id is passed on while the lists it came from may change.
    const std::string from = *draggingPinnedID_;
    calls_.movePinnedApp(from, target);
    return true;
}

}  // namespace tembrel
