/*
 * Checks when UpdaterManager builds an updater controller from bundle info. It needs a public key
 * and a feed URL that are both non-empty text, and a factory that actually returns a controller.
 * The factory lambda logs each call, so the test sees whether the checks passed before the factory
 * was asked and with which arguments. A second test pins down the main bundle, which carries no
 * update entries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/system/UpdaterManager.h"

namespace tembrel {
namespace {

// A minimal controller that only keeps the automatic-check flag; checking for updates does
// nothing.
class FakeController final : public UpdaterController {
public:
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    void checkForUpdates() override {}
    bool automatic = true;
};

TEST(UpdaterManager, OffersUpdatesOnlyWithAKeyAFeedAndAStartedController) {
    struct Case {
        const char* name;
        std::optional<PreferenceValue> key;
        std::optional<PreferenceValue> feed;
        bool factoryMakesOne;
        bool expectAvailable;
        bool expectFactoryCalled;
    };
    const char* feed = "https://updates.example.org/feed.xml";
    // A key that begins with the exact, case-sensitive text REPLACE is taken as unset, so xREPLACE
    // and Replace still count as keys. A key or feed that is empty or not text also blocks the
    // factory call.
    const Case cases[] = {
        {"key and feed", "k3y+base64=", feed, true, true, true},
        {"no key", std::nullopt, feed, true, false, false},
        {"empty key", "", feed, true, false, false},
        {"placeholder key", "REPLACE", feed, true, false, false},
        {"placeholder key with a suffix", "REPLACE_WITH_YOUR_KEY", feed, true, false, false},
        {"REPLACE only counts at the start", "xREPLACE", feed, true, true, true},
        {"REPLACE in another case is a key", "Replace", feed, true, true, true},
        {"key that is not text", 42, feed, true, false, false},
        {"no feed", "k3y", std::nullopt, true, false, false},
        {"empty feed", "k3y", "", true, false, false},
        {"feed that is not text", "k3y", PreferenceArray{feed}, true, false, false},
        {"no controller can be made", "k3y", feed, false, false, true},
    };
    for (const Case& c : cases) {
        PreferenceDictionary info;
        // An absent optional leaves the entry out of the bundle entirely, which differs from
        // storing an empty value.
        if (c.key) info.emplace(BundleInfo::updatePublicKeyKey, *c.key);
        if (c.feed) info.emplace(BundleInfo::updateFeedURLKey, *c.feed);
        const BundleInfo bundle(std::move(info));
        std::vector<std::pair<std::string, std::string>> requests;
        UpdaterManager updater(bundle, [&](const std::string& url, const std::string& key) {
            requests.emplace_back(url, key);
            // Returning nullptr models a factory that cannot make a controller: it was called, yet
            // nothing becomes available.
            return c.factoryMakesOne ? std::make_unique<FakeController>() : nullptr;
        });
        EXPECT_EQ(updater.isAvailable().value(), c.expectAvailable) << c.name;
        EXPECT_EQ(updater.controller() != nullptr, c.expectAvailable) << c.name;
        EXPECT_EQ(!requests.empty(), c.expectFactoryCalled) << c.name;
        if (!requests.empty()) {
            EXPECT_EQ(requests.size(), 1u) << c.name;
            EXPECT_EQ(requests[0].first, feed) << c.name;
            // This is only reached when the factory ran, which the table limits to rows whose key
            // is text, so the dereference always has a value.
            EXPECT_EQ(requests[0].second, *c.key->getIf<std::string>()) << c.name;
        }
    }
}

TEST(UpdaterManager, ThisBuildOffersNoUpdateChecks) {
    // No update framework here: the entries are left empty and no controller factory exists.
    const BundleInfo& bundle = BundleInfo::main();
    EXPECT_EQ(bundle.textOrEmpty(BundleInfo::updatePublicKeyKey), "");
    EXPECT_EQ(bundle.textOrEmpty(BundleInfo::updateFeedURLKey), "");
    UpdaterManager updater;
    EXPECT_FALSE(updater.isAvailable().value());
    EXPECT_EQ(updater.controller(), nullptr);
    // Even without updates, the bundle still carries a version and a build number.
    EXPECT_FALSE(bundle.textOrEmpty(BundleInfo::shortVersionKey).empty());
    EXPECT_FALSE(bundle.textOrEmpty(BundleInfo::buildNumberKey).empty());
}

}  // namespace
}  // namespace tembrel
