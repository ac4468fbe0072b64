#pragma once

#include <memory>
#include <string>

#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// A Boolean preference that several views hold at once: every holder of the
// same key in the same preferences gets the same object, so a change made in
// one view is published to the others. Main thread only.
class AppStorageBool {
public:
    static std::shared_ptr<AppStorageBool> shared(Preferences& defaults, const std::string& key, bool fallback);

    AppStorageBool(Preferences& defaults, std::string key, bool fallback);
    AppStorageBool(const AppStorageBool&) = delete;
    AppStorageBool& operator=(const AppStorageBool&) = delete;

    const Published<bool>& value() const { return value_; }
    // Stores, then publishes.
    void set(bool on);

private:
    Preferences& defaults_;
    std::string key_;
    Published<bool> value_;
    Cancellable reloading_;  // a value stored from outside is published
};

}  // namespace tembrel
