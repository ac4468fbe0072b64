/*
 * Keeps the tray icon's style published and stored under one key, and rereads it whenever another
 * writer changes that key.
 */
#include "app/appearance/MenuBarIconStyleStore.h"

#include <string>

namespace tembrel {

namespace {

// A missing key, or text that is neither "branded" nor "generic", gives branded, so a style is
// always returned.
MenuBarIconStyle storedStyle(const Preferences& defaults) {
    const auto text = defaults.textValue(MenuBarIconStyleStore::key);
    return text ? menuBarIconStyleFromRawValue(*text).value_or(MenuBarIconStyle::branded) : MenuBarIconStyle::branded;
}

}  // namespace

MenuBarIconStyleStore::MenuBarIconStyleStore(Preferences& defaults)
    : defaults_(defaults),
      style_(storedStyle(defaults)),
      reloading_(defaults.whenChangedOutside({key}, [this] { style_ = storedStyle(defaults_); })) {}

void MenuBarIconStyleStore::setStyle(MenuBarIconStyle style) {
    style_ = style;
    defaults_.setText(key, std::string(rawValue(style_.value())));
}

}  // namespace tembrel
