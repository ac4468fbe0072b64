#include "platform/system/BundleInfo.h"

// Set by the build; the update entries stay empty unless a build sets them.
#ifndef TEMBREL_VERSION
#define TEMBREL_VERSION "0.0.0"
#endif
#ifndef TEMBREL_BUILD_NUMBER
#define TEMBREL_BUILD_NUMBER "1"
#endif
#ifndef TEMBREL_UPDATE_FEED_URL
#define TEMBREL_UPDATE_FEED_URL ""
#endif
#ifndef TEMBREL_UPDATE_PUBLIC_KEY
#define TEMBREL_UPDATE_PUBLIC_KEY ""
#endif

namespace tembrel {

const BundleInfo& BundleInfo::main() {
    // Never destroyed: read from anywhere until the process ends.
    static const BundleInfo* const info = new BundleInfo(PreferenceDictionary{
        {shortVersionKey, TEMBREL_VERSION},
        {buildNumberKey, TEMBREL_BUILD_NUMBER},
        {updateFeedURLKey, TEMBREL_UPDATE_FEED_URL},
        {updatePublicKeyKey, TEMBREL_UPDATE_PUBLIC_KEY},
    });
    return *info;
}

const PreferenceValue* BundleInfo::object(std::string_view key) const {
    const auto it = info_.find(key);
    return it == info_.end() ? nullptr : &it->second;
}

std::string BundleInfo::textOrEmpty(std::string_view key) const {
    const PreferenceValue* value = object(key);
    const std::string* text = value ? value->getIf<std::string>() : nullptr;
    return text ? *text : std::string();
}

}  // namespace tembrel
