/*
 * Turns a process into the name and icon a user recognizes, trying three sources in order. First
 * comes the responsible application from the injected function. Next are helper names (an exact
 * table, then stripped suffixes), matched case-insensitively against running applications. Last is
 * the first three parts of a bundle id with four or more parts. Each step falls back to the
 * process's own name (or "Unknown") and its own icon.
 */
#include "engine/taps/HelperNameResolver.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Strings.h"

namespace tembrel {

namespace {

const std::unordered_map<std::string, std::string>& helperAppNames() {
    // A function-local static, built once on first use; exact names are checked before any suffix.
    static const std::unordered_map<std::string, std::string> table{
        {"Safari Graphics and Media", "Safari"}, {"Safari Web Content", "Safari"},
        {"Safari Networking", "Safari"},         {"Mail Web Content", "Mail"},
        {"Messages Helper", "Messages"},         {"News Web Content", "News"},
        {"Podcasts Helper", "Podcasts"},         {"TV Helper", "TV"},
        {"Music Helper", "Music"},               {"FaceTime Helper", "FaceTime"},
    };
    return table;
}

// Tried in order: longer suffixes come before the shorter ones they end with.
constexpr std::array<std::string_view, 11> helperSuffixes{
    " Graphics and Media", " Web Content (Sandbox)", " Web Content", " Networking",
    " GPU Process",        " GPU",                    " Helper (Renderer)", " Helper (GPU)",
    " Helper (Plugin)",    " Helper (Utility)",       " Helper",
};

std::string helperCandidate(const std::string& name) {
    if (auto it = helperAppNames().find(name); it != helperAppNames().end()) return it->second;
    // Only the first matching suffix is stripped, once: "Foo Web Content" becomes "Foo".
    for (std::string_view suffix : helperSuffixes) {
        // A process named exactly like a suffix keeps its name.
        if (name.size() > suffix.size() && std::string_view(name).ends_with(suffix))
            return name.substr(0, name.size() - suffix.size());
    }
    // Returning the name unchanged tells the caller that no helper form was recognized.
    return name;
}

// Splits at '.', leaving out empty parts.
std::vector<std::string_view> idParts(std::string_view id) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The `<=` bound lets the last part be read: for "a.b", "a" ends at 1, then "b" ends at 3, and
    // start becomes 4 and stops the loop.
    while (start <= id.size()) {
        std::size_t dot = id.find('.', start);
        if (dot == std::string_view::npos) dot = id.size();
        if (dot > start) parts.push_back(id.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

}  // namespace

std::optional<RunningApplication> HelperNameResolver::responsibleApplication(std::int32_t pid) const {
    if (!responsibility_) return std::nullopt;
    const std::int32_t responsible = responsibility_(pid);
    // A non-positive pid, or a process responsible for itself, means there is no other application
    // behind it.
    if (responsible <= 0 || responsible == pid) return std::nullopt;
    auto app = workspace_.runningApplication(responsible);
    // A responsible application without an application id is not used.
    if (!app || !app->bundleIdentifier) return std::nullopt;
    return app;
}

DisplayInfo HelperNameResolver::displayInfo(const RunningApplication& app) const {
    if (auto responsible = responsibleApplication(app.processIdentifier)) {
        // Uses the responsible application's name, else the process's own, else "Unknown". The
        // icon likewise prefers the responsible one.
        return DisplayInfo{responsible->localizedName.value_or(app.localizedName.value_or("Unknown")),
                           responsible->icon ? responsible->icon : app.icon};
    }
    DisplayInfo info{app.localizedName.value_or("Unknown"), app.icon};
    DisplayInfo helper = resolveHelperDisplayName(info.name, info.icon, workspace_);
    // A changed name means a helper form was resolved, so the bundle-id step is skipped.
    if (helper.name != info.name) return helper;

    if (app.bundleIdentifier) {
        const auto parts = idParts(*app.bundleIdentifier);
        // Needs four or more parts: "com.example.app.helper" looks up "com.example.app". A
        // three-part id is left alone.
        if (parts.size() >= 4) {
            const std::string parent = std::string(parts[0]) + "." + std::string(parts[1]) + "." + std::string(parts[2]);
            if (auto parentApp = workspace_.runningApplication(parent)) {
                // Only fields that the parent application actually has override the process's own.
                if (parentApp->localizedName) info.name = *parentApp->localizedName;
                if (parentApp->icon) info.icon = parentApp->icon;
            }
        }
    }
    return info;
}

DisplayInfo HelperNameResolver::resolveHelperDisplayName(const std::string& name, std::optional<AppIcon> icon,
                                                         const Workspace& workspace) {
    const std::string candidate = helperCandidate(name);
    // An unchanged candidate returns at once, without scanning the running applications.
    if (candidate == name) return DisplayInfo{name, std::move(icon)};
    for (const RunningApplication& app : workspace.runningApplications()) {
        // The first running application whose name matches ignoring case wins, and its own
        // spelling is shown.
        if (app.localizedName && equalsIgnoringCase(*app.localizedName, candidate))
            return DisplayInfo{*app.localizedName, app.icon ? app.icon : std::move(icon)};
    }
    // With no running match, the stripped name is still shown with the original icon.
    return DisplayInfo{candidate, std::move(icon)};
}

}  // namespace tembrel
