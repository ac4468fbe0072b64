#include "platform/workspace/linux/DesktopEntry.h"

#include <map>

#include "platform/core/Strings.h"

namespace tembrel {

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The escapes of the string types; an unknown escape keeps its backslash.
std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out.push_back(raw[i]);
            continue;
        }
        switch (raw[++i]) {
            case 's': out.push_back(' '); break;
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case '\\': out.push_back('\\'); break;
            default:
                out.push_back('\\');
                out.push_back(raw[i]);
        }
    }
    return makeValidUtf8(out);
}

bool isTrue(const std::string* value) { return value && (*value == "true" || *value == "1"); }

}  // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, const DesktopLocale& locale) {
    // Raw values of the group, keyed with their locale suffix ("Name[de]").
    std::map<std::string, std::string, std::less<>> keys;
    bool inGroup = false;
    bool sawGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trimBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Only the first "Desktop Entry" group counts; actions and extensions follow it.
            if (sawGroup && inGroup) break;
            inGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key(trimBlanks(line.substr(0, eq)));
        keys.try_emplace(key, unescape(trimBlanks(line.substr(eq + 1))));  // the first of a repeated key wins
    }
    if (!sawGroup) return std::nullopt;

    auto find = [&](std::string_view key) -> const std::string* {
        auto it = keys.find(key);
        return it == keys.end() ? nullptr : &it->second;
    };
    auto optional = [&](std::string_view key) -> std::optional<std::string> {
        const std::string* v = find(key);
        if (!v || v->empty()) return std::nullopt;
        return *v;
    };

    const std::string* type = find("Type");
    if (!type || *type != "Application") return std::nullopt;

    DesktopEntry entry;
    entry.hidden = isTrue(find("Hidden"));
    entry.noDisplay = isTrue(find("NoDisplay"));
    const std::string* name = nullptr;
    for (const std::string& candidate : locale.candidates())
        if ((name = find("Name[" + candidate + "]"))) break;
    if (!name) name = find("Name");
    if (name) entry.name = *name;
    if (entry.name.empty() && !entry.hidden) return std::nullopt;

    entry.icon = optional("Icon");
    entry.exec = optional("Exec");
    entry.tryExec = optional("TryExec");
    entry.startupWMClass = optional("StartupWMClass");
    entry.flatpakId = optional("X-Flatpak");
    return entry;
}

}  // namespace tembrel
