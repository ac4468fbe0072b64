#pragma once

#include <memory>

#include "app/appearance/AppIconTheme.h"
#include "app/appearance/ApplicationIcon.h"
#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// The colour theme and the application icon that goes with it. Reading the
// stored theme at creation leaves the icon alone; the launch applies it. A
// theme stored from outside is published and its icon applied.
// Main thread only.
class AppIconManager {
public:
    static constexpr const char* themeKey = "Tembrel.appIconTheme";

    AppIconManager(Preferences& defaults, std::shared_ptr<ApplicationIcon> icon);

    const Published<AppIconTheme>& currentTheme() const { return currentTheme_; }
    // Publishes, stores, then applies the theme's icon (stamping asked for).
    void setCurrentTheme(AppIconTheme theme);

    // Sets the theme's image as the application icon; a missing image is
    // logged and changes nothing. `stampBundleIcon` asks for the file-manager
    // icon of the program as well, which has no counterpart on Linux.
    void applyIcon(AppIconTheme theme, bool stampBundleIcon);

private:
    Preferences& defaults_;
    std::shared_ptr<ApplicationIcon> icon_;
    Published<AppIconTheme> currentTheme_;
    Cancellable reloading_;
};

}  // namespace tembrel
