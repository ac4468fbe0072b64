#pragma once

#include "app/DisplayParts.h"

namespace tembrel {

// The program's Qt application as the display modes see it. The activation
// policy is our own state: accessory leaves every shown window out of the
// taskbar, and windows shown later ask for it (QtApplicationShell::skipsTaskbar).
class QtApplicationShell final : public ApplicationShell {
public:
    void setActivationPolicy(ActivationPolicy policy) override;
    ActivationPolicy activationPolicy() const override { return policy_; }
    void activateIgnoringOtherApps() override;
    std::optional<double> visibleScreenHeight(std::optional<QRect> near) const override;
    std::int64_t ownProcessId() const override;

private:
    ActivationPolicy policy_ = ActivationPolicy::regular;
};

}  // namespace tembrel
