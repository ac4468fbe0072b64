#pragma once

#include <memory>

#include "app/permissions/PermissionSources.h"
#include "ui/root/RootViewInputs.h"

namespace tembrel {

class AppDelegate;

// The settings panel of the headers' settings, with the delegate's stores;
// its "Keyboard Shortcuts…" button opens the delegate's window. The
// permission sources are read when a panel is made.
SettingsPanelMaker delegateSettingsPanelMaker(std::weak_ptr<AppDelegate> delegate,
                                              std::shared_ptr<const PermissionSources> permissions);

}  // namespace tembrel
