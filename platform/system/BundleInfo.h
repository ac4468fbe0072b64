#pragma once

#include <string>
#include <string_view>

#include "platform/prefs/PreferenceValue.h"

namespace tembrel {

// What the program says about itself: its id and name, and a small
// information dictionary of build-time entries (version, build number, the
// update feed's address and signing key). The update entries are left empty
// unless a build sets them, which leaves update checks unavailable.
class BundleInfo {
public:
    // The desktop application id: the autostart entry is "<identifier>.desktop".
    static constexpr const char* identifier = "tembrel";
    static constexpr const char* displayName = "Tembrel";

    static constexpr const char* shortVersionKey = "ShortVersionString";
    static constexpr const char* buildNumberKey = "BuildNumber";
    static constexpr const char* updateFeedURLKey = "UpdateFeedURL";
    static constexpr const char* updatePublicKeyKey = "UpdatePublicKey";

    explicit BundleInfo(PreferenceDictionary info) : info_(std::move(info)) {}

    // This program's, from the build.
    static const BundleInfo& main();

    // The entry, or nullptr when there is none.
    const PreferenceValue* object(std::string_view key) const;
    // The entry when it is text, else empty text.
    std::string textOrEmpty(std::string_view key) const;

private:
    PreferenceDictionary info_;
};

}  // namespace tembrel
