/*
 * Keeps the appearance mode published and stored under one key, and rereads it whenever another
 * writer changes that key.
 */
#include "app/appearance/AppearanceStore.h"

#include <string>

namespace tembrel {

namespace {

// No stored key, or text that is no exact raw value, gives system.
AppearanceMode storedMode(const Preferences& defaults) {
    const auto text = defaults.textValue(AppearanceStore::key);
    return text ? appearanceModeFromRawValue(*text).value_or(AppearanceMode::system) : AppearanceMode::system;
}

}  // namespace

AppearanceStore::AppearanceStore(Preferences& defaults)
    : defaults_(defaults),
      mode_(storedMode(defaults)),
      reloading_(defaults.whenChangedOutside({key}, [this] { mode_ = storedMode(defaults_); })) {}

void AppearanceStore::setMode(AppearanceMode mode) {
    mode_ = mode;
    defaults_.setText(key, std::string(rawValue(mode_.value())));
}

}  // namespace tembrel
