#pragma once

#include <string_view>
#include <vector>

namespace tembrel {

// The entries of the settings panel's column, top to bottom.
enum class SettingsEntry {
    title,
    theme,
    appearance,
    divider,
    menuBarIcon,
    autoSwitch,
    features,
    permissions,
    privacyNotice,
    support,
    updates,
    troubleshooting,
    footer,
};

std::string_view rawValue(SettingsEntry entry);

// Which entries the panel shows: the tray icon block only where asked (the
// popover), troubleshooting only where asked (the window), the updates block
// only while update checks are offered, the support block only with a link to
// offer (its line asks for what the links give); each optional block brings
// its divider.
std::vector<SettingsEntry> settingsEntries(bool showMenuBarIconSetting, bool showTroubleshooting,
                                           bool updatesAvailable, bool supportLinksAvailable);

}  // namespace tembrel
