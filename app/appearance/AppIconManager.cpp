/*
 * Keeps the current colour theme in step with the stored preference and the application icon. The
 * constructor reads the stored theme without touching the icon, then subscribes to outside changes
 * of the key; each such change republishes the theme and applies its icon. setCurrentTheme
 * publishes, stores and applies, in that order, and every icon change is checked by name first.
 */
#include "app/appearance/AppIconManager.h"

#include <string>

#include "platform/core/Log.h"

namespace tembrel {

namespace {

// A missing key, or any text that is not an exact raw value (such as "Red"), falls back to blue.
AppIconTheme storedTheme(const Preferences& defaults) {
    const auto text = defaults.textValue(AppIconManager::themeKey);
    return text ? appIconThemeFromRawValue(*text).value_or(AppIconTheme::blue) : AppIconTheme::blue;
}

}  // namespace

AppIconManager::AppIconManager(Preferences& defaults, std::shared_ptr<ApplicationIcon> icon)
    : defaults_(defaults),
      icon_(std::move(icon)),
      currentTheme_(storedTheme(defaults)),
      reloading_(defaults.whenChangedOutside({themeKey}, [this] {
          currentTheme_ = storedTheme(defaults_);
          applyIcon(currentTheme_.value(), false);
      })) {}

void AppIconManager::setCurrentTheme(AppIconTheme theme) {
    currentTheme_ = theme;
    const AppIconTheme stored = currentTheme_.value();
    defaults_.setText(themeKey, std::string(rawValue(stored)));
    applyIcon(stored, true);
}

void AppIconManager::applyIcon(AppIconTheme theme, bool stampBundleIcon) {
    const std::string name = appIconImageName(theme);
    if (!icon_ || !icon_->hasImage(name)) {
        logLine("Tembrel: missing icon asset named " + name + " — check resources/images");
        return;
    }
    icon_->setIcon(name);
    // The file-manager icon of the program has no counterpart on Linux.
    static_cast<void>(stampBundleIcon);
}

}  // namespace tembrel
