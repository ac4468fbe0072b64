#pragma once

#include <functional>
#include <memory>

#include "app/system/UpdaterController.h"
#include "platform/core/Published.h"
#include "platform/system/BundleInfo.h"

namespace tembrel {

// Starts a started update checker from the feed address and signing key;
// nullptr when none can be made.
using UpdaterControllerFactory =
    std::function<std::unique_ptr<UpdaterController>(const std::string& feedURL, const std::string& publicKey)>;

// Decides once per run whether update checks are offered. They are when the
// bundle's signing key is set and does not begin with "REPLACE", the feed
// address is set, and a controller could be started. Linux has no update
// framework: the default factory makes none and the build leaves both
// entries empty, so the program offers no update checks. Main thread only.
class UpdaterManager {
public:
    explicit UpdaterManager(const BundleInfo& bundle = BundleInfo::main(), const UpdaterControllerFactory& factory = {});

    const Published<bool>& isAvailable() const { return isAvailable_; }
    // The running checker while available, else nullptr.
    UpdaterController* controller() const { return controller_.get(); }

private:
    Published<bool> isAvailable_{false};
    std::unique_ptr<UpdaterController> controller_;
};

}  // namespace tembrel
