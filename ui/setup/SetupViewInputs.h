#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/AppDisplayMode.h"
#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "app/permissions/PermissionSources.h"
#include "app/system/LaunchAtLoginManager.h"
#include "engine/settings/AppSettings.h"
#include "platform/core/Publisher.h"

namespace tembrel {

// Reads and writes the program's display mode for a view that offers it.
struct SetupDisplayModeBinding {
    std::function<AppDisplayMode()> get;
    std::function<void(AppDisplayMode)> set;
    // The mode as it changes, also from elsewhere (the mixer's toggle).
    std::optional<Publisher<AppDisplayMode>> changes;
};

// What the shell hands the setup view when it shows the setup. The view
// makes its own permission objects from permissionSources.
struct SetupViewInputs {
    std::shared_ptr<AppIconManager> iconManager;
    std::shared_ptr<AppearanceStore> appearanceStore;
    std::shared_ptr<LaunchAtLoginManager> launchAtLoginManager;
    bool startAtPermissions = false;
    SetupDisplayModeBinding displayMode;
    // Marks the setup complete, closes its window and applies the display mode.
    std::function<void()> onFinish;
    AppSettings* settings = nullptr;  // the program's; outlives the view
    PermissionSources permissionSources;
};

}  // namespace tembrel
