#pragma once

#include "app/appearance/MenuBarIconStyle.h"
#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// The tray icon's style. Read at creation and again when it comes from outside; every assignment publishes the
// style and then stores it. Main thread only.
class MenuBarIconStyleStore {
public:
    static constexpr const char* key = "Tembrel.menuBarIconStyle";

    explicit MenuBarIconStyleStore(Preferences& defaults);

    const Published<MenuBarIconStyle>& style() const { return style_; }
    void setStyle(MenuBarIconStyle style);

private:
    Preferences& defaults_;
    Published<MenuBarIconStyle> style_;
    Cancellable reloading_;
};

}  // namespace tembrel
