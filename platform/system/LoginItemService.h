#pragma once

#include <optional>
#include <string>

namespace tembrel {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// Starting the program when the user logs in. Main thread only.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() const = 0;
    // Each returns nullopt on success, else a description of what failed.
    virtual std::optional<std::string> registerApp() = 0;
    virtual std::optional<std::string> unregisterApp() = 0;
};

}  // namespace tembrel
