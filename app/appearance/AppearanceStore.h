#pragma once

#include "app/appearance/AppearanceMode.h"
#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// Light, dark or follow the system. Read at creation and again when it comes
// from outside; every assignment
// publishes the mode and then stores it. Main thread only.
class AppearanceStore {
public:
    static constexpr const char* key = "Tembrel.appearanceMode";

    explicit AppearanceStore(Preferences& defaults);

    const Published<AppearanceMode>& mode() const { return mode_; }
    void setMode(AppearanceMode mode);

private:
    Preferences& defaults_;
    Published<AppearanceMode> mode_;
    Cancellable reloading_;
};

}  // namespace tembrel
