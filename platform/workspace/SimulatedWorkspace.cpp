/*
 * Keeps running applications in a list with two hash indexes into it, so lookups by pid or id are
 * direct. Installed applications are kept in a map by id, and calls that act on the workspace are
 * appended to logs for tests to read.
 */
#include "platform/workspace/SimulatedWorkspace.h"

#include <algorithm>

namespace tembrel {

void SimulatedWorkspace::addRunningApplication(RunningApplication app) {
    running_.push_back(std::move(app));
    // The indexes hold positions in running_, so they are rebuilt after every change to the list.
    reindex();
}

void SimulatedWorkspace::removeRunningApplication(std::int32_t pid) {
    std::erase_if(running_, [pid](const RunningApplication& a) { return a.processIdentifier == pid; });
    // A removed pid can no longer be frontmost; without this reset, a later process reusing the
    // pid would become frontmost.
    if (frontmost_ == pid) frontmost_.reset();
    reindex();
}

void SimulatedWorkspace::install(const std::string& bundleIdentifier, InstalledApplication app) {
    // Installing an id again replaces its earlier entry.
    installed_[bundleIdentifier] = std::move(app);
}

void SimulatedWorkspace::reindex() {
    byPid_.clear();
    byBundle_.clear();
    for (std::size_t i = 0; i < running_.size(); ++i) {
        // For a duplicate pid, emplace keeps the first position, so lookups return the earliest
        // application in the list.
        byPid_.emplace(running_[i].processIdentifier, i);
        if (running_[i].bundleIdentifier) byBundle_.emplace(*running_[i].bundleIdentifier, i);
    }
}

std::optional<RunningApplication> SimulatedWorkspace::runningApplication(std::int32_t pid) const {
    auto it = byPid_.find(pid);
    if (it == byPid_.end()) return std::nullopt;
    return running_[it->second];
}

std::optional<RunningApplication> SimulatedWorkspace::runningApplication(const std::string& bundleIdentifier) const {
    auto it = byBundle_.find(bundleIdentifier);
    if (it == byBundle_.end()) return std::nullopt;
    return running_[it->second];
}

std::optional<RunningApplication> SimulatedWorkspace::frontmostApplication() const {
    if (!frontmost_) return std::nullopt;
    return runningApplication(*frontmost_);
}

std::optional<std::string> SimulatedWorkspace::applicationLocation(const std::string& bundleIdentifier) const {
    auto it = installed_.find(bundleIdentifier);
    if (it == installed_.end()) return std::nullopt;
    return it->second.location;
}

std::string SimulatedWorkspace::displayName(const std::string& location) const {
    // This is a linear scan over installed_, since that map is keyed by id, not by location.
    for (const auto& [id, app] : installed_)
        if (app.location == location) return app.displayName;
    auto slash = location.find_last_of('/');
    // An unknown location falls back to its last path segment, e.g. "/apps/x.desktop" gives
    // "x.desktop"; a path with no slash is returned whole.
    return slash == std::string::npos ? location : location.substr(slash + 1);
}

std::optional<AppIcon> SimulatedWorkspace::icon(const std::string& location) const {
    for (const auto& [id, app] : installed_)
        if (app.location == location) return app.icon;
    return std::nullopt;
}

bool SimulatedWorkspace::activate(const RunningApplication& app) {
    // Every attempt is recorded, including ones that fail because the pid is not running.
    activated_.push_back(app);
    if (!byPid_.contains(app.processIdentifier)) return false;
    frontmost_ = app.processIdentifier;
    return true;
}

void SimulatedWorkspace::openApplication(const std::string& location) { opened_.push_back(location); }

}  // namespace tembrel
