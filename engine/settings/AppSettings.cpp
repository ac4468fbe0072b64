/*
 * Holds five feature switches as published values. They are read from preferences at construction
 * and again whenever one of the five keys changes from outside. Each setter publishes the value
 * and writes its key back. A key with no stored value takes its default: false for auto-duck and
 * scroll-to-adjust, true for sound controls and shortcuts.
 */
#include "engine/settings/AppSettings.h"

#include "engine/settings/Limited.h"

namespace tembrel {

namespace {

float storedDuckLevel(const Preferences& defaults) {
    // A level limitedOr treats as absent or not finite gets 0.3, and others are clamped; for
    // example, 0.95 becomes 0.8.
    return limitedOr(defaults.floatForKey(AppSettings::duckLevelKey), AppSettings::minDuckLevel,
                     AppSettings::maxDuckLevel, AppSettings::defaultDuckLevel);
}

}  // namespace

AppSettings::AppSettings(Preferences& defaults)
    : defaults_(defaults),
      reloading_(defaults.whenChangedOutside(
          {autoDuckKey, duckLevelKey, showSoundControlsKey, scrollToAdjustKey, shortcutsEnabledKey},
          [this] { reload(); })) {
    // The subscription fires only on later outside changes, so this call fills the initial values.
    reload();
}

void AppSettings::reload() {
    autoDuckEnabled_ = defaults_.boolValue(autoDuckKey).value_or(false);
    duckLevel_ = storedDuckLevel(defaults_);
    showSoundControls_ = defaults_.boolValue(showSoundControlsKey).value_or(true);
    scrollToAdjust_ = defaults_.boolValue(scrollToAdjustKey).value_or(false);
    shortcutsEnabled_ = defaults_.boolValue(shortcutsEnabledKey).value_or(true);
}

void AppSettings::assign(Published<bool>& property, const char* key, bool value) {
    property = value;
    // The stored value is read back from the property, so exactly what was published is stored.
    defaults_.setBool(key, property.value());
}

void AppSettings::setAutoDuckEnabled(bool on) { assign(autoDuckEnabled_, autoDuckKey, on); }
void AppSettings::setShowSoundControls(bool on) { assign(showSoundControls_, showSoundControlsKey, on); }
void AppSettings::setScrollToAdjust(bool on) { assign(scrollToAdjust_, scrollToAdjustKey, on); }
void AppSettings::setShortcutsEnabled(bool on) { assign(shortcutsEnabled_, shortcutsEnabledKey, on); }

void AppSettings::setDuckLevel(float level) {
    // No limiting happens here: an out-of-range level is published and stored as given, and is
    // brought into range only when reload() reads it again.
    duckLevel_ = level;
    defaults_.setFloat(duckLevelKey, duckLevel_.value());
}

}  // namespace tembrel
