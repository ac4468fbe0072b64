#include "app/system/LaunchAtLoginManager.h"

#include "platform/core/Log.h"

namespace tembrel {

LaunchAtLoginManager::LaunchAtLoginManager(std::shared_ptr<LoginItemService> service)
    : service_(std::move(service)), isEnabled_(serviceReportsEnabled()) {}

bool LaunchAtLoginManager::serviceReportsEnabled() const {
    return service_ && service_->status() == LoginItemStatus::enabled;
}

void LaunchAtLoginManager::setIsEnabled(bool enabled) {
    const bool previous = isEnabled_.value();
    isEnabled_ = enabled;
    if (enabled != previous) apply(enabled);
}

void LaunchAtLoginManager::apply(bool enabled) {
    if (!service_) return;
    const bool registered = service_->status() == LoginItemStatus::enabled;
    if (enabled == registered) return;
    const std::optional<std::string> failure = enabled ? service_->registerApp() : service_->unregisterApp();
    if (!failure) return;
    logLine("Tembrel: failed to update launch-at-login setting — " + *failure);
    // Snap back to what the system really has; a change runs apply() once more, which finds nothing to do.
    setIsEnabled(serviceReportsEnabled());
}

}  // namespace tembrel
