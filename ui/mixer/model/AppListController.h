#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/taps/AudioProcess.h"
#include "ui/common/model/AppStorageBool.h"
#include "ui/mixer/model/BandRule.h"
#include "ui/mixer/model/MixerStoreCalls.h"

namespace tembrel {

// What the application list's controls do, and the list's own state: which
// rows are open, what is being dragged, and the drawer's stored open flag.
// One per view: the window's and the popover's lists do not share open rows.
class AppListController {
public:
    static constexpr const char* pinnedDrawerOpenKey = "Tembrel.pinnedDrawerOpen";

    AppListController(MixerStoreCalls& calls, std::shared_ptr<AppStorageBool> pinnedDrawerOpen);

    // Rows. Only volume and mute clear the active preset.
    void setVolume(const AudioProcess& p, float volume);
    void toggleMute(const AudioProcess& p);
    void togglePin(const AudioProcess& p);
    void toggleExpanded(std::int32_t pid);
    bool isExpanded(std::int32_t pid) const { return expanded_.contains(pid); }
    void setOutputDevice(const AudioProcess& p, const std::optional<std::string>& uid);
    // The band rule; the other two bands as the row last showed them.
    void setEQBand(const AudioProcess& p, EQBand band, float v);
    void resetSound(const AudioProcess& p);

    // The drawer.
    const Published<bool>& pinnedDrawerOpen() const { return pinnedDrawerOpen_->value(); }
    void togglePinnedDrawer();
    void openPinnedApp(const PinnedApp& e);
    void unpinApp(const PinnedApp& e);

    // Dragging. A drag start records the item and returns its text payload.
    std::string appRowDragItem(std::int32_t pid);
    std::string pinnedRowDragItem(const std::string& bundleID);
    // A drag entering a row or an entry moves the dragged one into its place;
    // true when a move was asked for.
    bool appRowDropEntered(std::int32_t target);
    bool pinnedRowDropEntered(const std::string& target);
    // A drop on a row or an entry ends only its own kind's drag.
    void appRowPerformDrop() { draggingID_.reset(); }
    void pinnedRowPerformDrop() { draggingPinnedID_.reset(); }
    // A drag that ended anywhere (dropped outside, cancelled) forgets its item,
    // so a later unrelated drag cannot reorder anything.
    void appRowDragEnded() { draggingID_.reset(); }
    void pinnedRowDragEnded() { draggingPinnedID_.reset(); }
    std::optional<std::int32_t> draggingID() const { return draggingID_; }
    std::optional<std::string> draggingPinnedID() const { return draggingPinnedID_; }

private:
    MixerStoreCalls& calls_;
    std::shared_ptr<AppStorageBool> pinnedDrawerOpen_;
    std::set<std::int32_t> expanded_;  // never pruned: a new process with the same id opens again
    std::optional<std::int32_t> draggingID_;
    std::optional<std::string> draggingPinnedID_;
};

}  // namespace tembrel
