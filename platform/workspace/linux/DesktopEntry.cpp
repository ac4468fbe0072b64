/*
 * Turns the text of a key file into a DesktopEntry. It reads the group through desktopEntryGroup,
 * rejects entries that are not applications, picks the localized name, and copies the optional
 * keys with invalid UTF-8 repaired.
 */
#include "platform/workspace/linux/DesktopEntry.h"

#include "platform/core/Strings.h"
#include "platform/system/DesktopEntry.h"

namespace tembrel {

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, const DesktopLocale& locale) {
    const auto keys = desktopEntryGroup(text);
    if (!keys) return std::nullopt;

    auto find = [&](std::string_view key) -> const std::string* {
        auto it = keys->find(key);
        return it == keys->end() ? nullptr : &it->second;
    };
    auto isTrue = [&](std::string_view key) {
        const std::string* value = find(key);
        // Only the exact values "true" and "1" count as set; anything else, or a missing key,
        // reads as false.
        return value && (*value == "true" || *value == "1");
    };
    // Text from an entry enters here, so it is made valid UTF-8 here.
    auto optional = [&](std::string_view key) -> std::optional<std::string> {
        const std::string* value = find(key);
        // An empty value is treated as absent.
        if (!value || value->empty()) return std::nullopt;
        return makeValidUtf8(*value);
    };

    const std::string* type = find("Type");
    if (!type || *type != "Application") return std::nullopt;

    DesktopEntry entry;
    entry.hidden = isTrue("Hidden");
    entry.noDisplay = isTrue("NoDisplay");
    const std::string* name = nullptr;
    // The locale candidates are tried in order, and the first Name[...] present wins.
    for (const std::string& candidate : locale.candidates())
        if ((name = find("Name[" + candidate + "]"))) break;
    if (!name) name = find("Name");
    if (name) entry.name = makeValidUtf8(*name);
    // A Hidden entry may lack a name and is still returned, so it can mask entries with the same
    // id.
    if (entry.name.empty() && !entry.hidden) return std::nullopt;

    entry.icon = optional("Icon");
    entry.exec = optional("Exec");
    entry.path = optional("Path");
    entry.tryExec = optional("TryExec");
    entry.startupWMClass = optional("StartupWMClass");
    entry.flatpakId = optional("X-Flatpak");
    return entry;
}

}  // namespace tembrel
