#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace/RunningApplication.h"

namespace tembrel {

// The desktop's view of running and installed applications.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Running applications in the order the system lists them.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    // Indexed lookups; must not scan the whole list (called for every tapped
    // process on every refresh).
    virtual std::optional<RunningApplication> runningApplication(std::int32_t pid) const = 0;
    // The first running application with that id, in list order.
    virtual std::optional<RunningApplication> runningApplication(const std::string& bundleIdentifier) const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;

    // Where an installed application lives (its desktop entry), if installed.
    virtual std::optional<std::string> applicationLocation(const std::string& bundleIdentifier) const = 0;
    // The name the file manager shows for an application location.
    virtual std::string displayName(const std::string& location) const = 0;
    virtual std::optional<AppIcon> icon(const std::string& location) const = 0;

    // Brings an application to the front; false when it could not be.
    virtual bool activate(const RunningApplication& app) = 0;
    // Starts an installed application; the outcome is not reported.
    virtual void openApplication(const std::string& location) = 0;

    // The program's own process id.
    virtual std::int32_t ownProcessIdentifier() const = 0;
};

}  // namespace tembrel
