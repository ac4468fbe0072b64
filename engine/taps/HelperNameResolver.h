#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/workspace/Responsibility.h"
#include "platform/workspace/Workspace.h"

namespace tembrel {

// The name and icon a row of the application list shows.
struct DisplayInfo {
    std::string name;
    std::optional<AppIcon> icon;

    bool operator==(const DisplayInfo&) const = default;
};

// Finds the application a user knows behind a process: the responsible
// application of a helper, a known helper name or suffix, or the parent
// application id of a four-part id.
class HelperNameResolver {
public:
    HelperNameResolver(const Workspace& workspace, ResponsibilityFunction responsibility)
        : workspace_(workspace), responsibility_(std::move(responsibility)) {}

    // The running application responsible for pid, when it is another
    // process and has an application id.
    std::optional<RunningApplication> responsibleApplication(std::int32_t pid) const;
    DisplayInfo displayInfo(const RunningApplication& app) const;

    static DisplayInfo resolveHelperDisplayName(const std::string& name, std::optional<AppIcon> icon,
                                                const Workspace& workspace);

private:
    const Workspace& workspace_;
    ResponsibilityFunction responsibility_;
};

}  // namespace tembrel
