/*
 * Gives every view of the same preferences store and key one shared Boolean value, read from the
 * store or from the fallback. shared() reuses a live object from a weak registry or makes a new
 * one. Each object reloads when the key changes outside, and set() writes the store before it
 * publishes.
 */
#include "ui/common/model/AppStorageBool.h"

#include <map>
#include <utility>

namespace tembrel {

namespace {
bool storedBool(const Preferences& defaults, const std::string& key, bool fallback) {
    return defaults.contains(key) ? defaults.boolForKey(key) : fallback;
}
}  // namespace

std::shared_ptr<AppStorageBool> AppStorageBool::shared(Preferences& defaults, const std::string& key,
                                                       bool fallback) {
    // Held weakly: the value lives as long as some view holds it.
    static std::map<std::pair<const Preferences*, std::string>, std::weak_ptr<AppStorageBool>> live;
    // Expired entries are swept on each call, so the registry does not keep keys whose views are
    // gone.
    std::erase_if(live, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = live[{&defaults, key}];
    // A live object is returned as it is, so a later caller's fallback is ignored.
    if (auto existing = slot.lock()) return existing;
    auto made = std::make_shared<AppStorageBool>(defaults, key, fallback);
    slot = made;
    return made;
}

AppStorageBool::AppStorageBool(Preferences& defaults, std::string key, bool fallback)
    : defaults_(defaults),
      key_(std::move(key)),
      value_(storedBool(defaults, key_, fallback)),
      reloading_(defaults.whenChangedOutside({key_}, [this, fallback] { value_ = storedBool(defaults_, key_, fallback); })) {}

void AppStorageBool::set(bool on) {
    defaults_.setBool(key_, on);
    value_ = on;
}

}  // namespace tembrel
