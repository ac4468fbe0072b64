/*
 * Gives each settings entry a string name, and builds the column's entry list from four flags. The
 * title, theme, appearance, auto-switch, features, permissions and privacy blocks are always
 * present, and the footer always ends the list. Each optional block adds one divider beside it, so
 * a divider always separates two blocks.
 */
#include "ui/settings/model/SettingsEntries.h"

namespace tembrel {

std::string_view rawValue(SettingsEntry entry) {
    switch (entry) {
        case SettingsEntry::title: return "title";
        case SettingsEntry::theme: return "theme";
        case SettingsEntry::appearance: return "appearance";
        case SettingsEntry::divider: return "divider";
        case SettingsEntry::menuBarIcon: return "menuBarIcon";
        case SettingsEntry::autoSwitch: return "autoSwitch";
        case SettingsEntry::features: return "features";
        case SettingsEntry::permissions: return "permissions";
        case SettingsEntry::privacyNotice: return "privacyNotice";
        case SettingsEntry::support: return "support";
        case SettingsEntry::updates: return "updates";
        case SettingsEntry::troubleshooting: return "troubleshooting";
        case SettingsEntry::footer: return "footer";
    }
    // Reached only by a value outside the named enumerators, for example one made by a cast; it
    // gets "divider".
    return "divider";
}

std::vector<SettingsEntry> settingsEntries(bool showMenuBarIconSetting, bool showTroubleshooting,
                                           bool updatesAvailable, bool supportLinksAvailable) {
    using E = SettingsEntry;
    // With all flags false this gives 13 entries: these 4, then autoSwitch to privacyNotice with
    // their dividers, then divider and footer. With all four flags true it gives 21.
    std::vector<E> entries = {E::title, E::theme, E::appearance, E::divider};
    // Here the divider goes after the block, because the one before it is already in place.
    if (showMenuBarIconSetting) entries.insert(entries.end(), {E::menuBarIcon, E::divider});
    entries.insert(entries.end(), {E::autoSwitch, E::divider, E::features, E::divider, E::permissions, E::divider,
                                   E::privacyNotice});
    // From here each block brings its divider first, since privacyNotice has none after it. The
    // order is fixed: support, updates, troubleshooting.
    if (supportLinksAvailable) entries.insert(entries.end(), {E::divider, E::support});
    if (updatesAvailable) entries.insert(entries.end(), {E::divider, E::updates});
    if (showTroubleshooting) entries.insert(entries.end(), {E::divider, E::troubleshooting});
    entries.insert(entries.end(), {E::divider, E::footer});
    return entries;
}

}  // namespace tembrel
