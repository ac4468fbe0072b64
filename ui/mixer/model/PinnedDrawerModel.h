#pragma once

#include <cstddef>
#include <string>

#include "engine/taps/AudioProcess.h"

namespace tembrel {

// What the application list card shows, from the lists' sizes and the drawer flag.
struct AppListLayout {
    bool showsRows = false;
    bool showsHint = false;
    bool showsEmptyText = false;
    bool showsDrawer = false;         // divider and header
    bool showsDrawerEntries = false;  // the open drawer's entries

    static AppListLayout make(std::size_t processCount, std::size_t pinnedInactiveCount, bool drawerOpen);
    // The empty text: why there are no rows.
    static std::string emptyText(bool audioServerRunning);
    bool operator==(const AppListLayout&) const = default;
};

struct PinnedDrawerHeader {
    std::string title = "Pinned";
    std::string countText;
    std::string chevronSymbol;
    std::string helpText;

    static PinnedDrawerHeader make(std::size_t count, bool open);
};

struct PinnedEntryModel {
    std::string status;
    std::string levelText;
    std::string buttonTitle;

    static PinnedEntryModel make(const PinnedApp& e);
};

}  // namespace tembrel
