/*
 * Derives the application list card's layout flags, and the texts of the pinned drawer's header
 * and entries, from counts, flags and a PinnedApp; none of these read or change a store.
 */
#include "ui/mixer/model/PinnedDrawerModel.h"

#include "ui/common/model/Percentage.h"

namespace tembrel {

AppListLayout AppListLayout::make(std::size_t processCount, std::size_t pinnedInactiveCount, bool drawerOpen) {
    AppListLayout l;
    // Rows, hint and empty text depend only on the process count, so exactly one of rows or empty
    // text shows.
    l.showsRows = processCount > 0;
    l.showsHint = processCount > 0;
    l.showsEmptyText = processCount == 0;
    // The drawer can show while the list is empty, and a closed drawer still shows its header.
    l.showsDrawer = pinnedInactiveCount > 0;
    l.showsDrawerEntries = l.showsDrawer && drawerOpen;
    return l;
}

std::string AppListLayout::emptyText(bool audioServerRunning) {
    return audioServerRunning ? "No apps are currently playing audio." : "The audio server is not running.";
}

PinnedDrawerHeader PinnedDrawerHeader::make(std::size_t count, bool open) {
    PinnedDrawerHeader h;
    h.countText = std::to_string(count);
    h.chevronSymbol = open ? "chevron.up" : "chevron.down";
    h.helpText = open ? "Hide pinned apps" : "Show pinned apps that aren't playing";
    return h;
}

PinnedEntryModel PinnedEntryModel::make(const PinnedApp& e) {
    PinnedEntryModel m;
    m.status = e.isRunning ? "Open \u00b7 not playing" : "Not open";
    // A muted entry shows "Muted" in place of its volume percentage.
    m.levelText = e.isMuted ? "Muted" : percentageText(e.volume);
    m.buttonTitle = e.isRunning ? "Show" : "Open";
    return m;
}

}  // namespace tembrel
