#include "app/system/UpdaterManager.h"

#include <string>

namespace tembrel {

UpdaterManager::UpdaterManager(const BundleInfo& bundle, const UpdaterControllerFactory& factory) {
    const std::string publicKey = bundle.textOrEmpty(BundleInfo::updatePublicKeyKey);
    const std::string feedURL = bundle.textOrEmpty(BundleInfo::updateFeedURLKey);
    // A placeholder key from a template counts as no key.
    if (publicKey.empty() || publicKey.starts_with("REPLACE") || feedURL.empty()) return;
    if (!factory) return;
    controller_ = factory(feedURL, publicKey);
    if (controller_) isAvailable_ = true;
}

}  // namespace tembrel
