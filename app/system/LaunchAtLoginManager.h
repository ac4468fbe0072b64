#pragma once

#include <memory>

#include "platform/core/Published.h"
#include "platform/system/LoginItemService.h"

namespace tembrel {

// The launch-at-login switch over the login-item service. Created with the
// service's state (only "enabled" reads as on). Main thread only.
class LaunchAtLoginManager {
public:
    explicit LaunchAtLoginManager(std::shared_ptr<LoginItemService> service);

    const Published<bool>& isEnabled() const { return isEnabled_; }
    // Publishes the value and, only when it differs from the previous one,
    // applies it to the service.
    void setIsEnabled(bool enabled);

    // Registers or unregisters unless the service already is in that state. A
    // refusal is logged and the switch is set to the service's real state.
    void apply(bool enabled);

    // Whether the service reports the item enabled now (the settings panel
    // re-reads this when shown).
    bool serviceReportsEnabled() const;

private:
    std::shared_ptr<LoginItemService> service_;
    Published<bool> isEnabled_;
};

}  // namespace tembrel
