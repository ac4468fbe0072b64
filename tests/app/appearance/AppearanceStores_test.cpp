/*
 * Exercises the preference-backed stores for appearance mode, icon theme, menu bar icon style and
 * the donation banner flag, and AppIconManager's handling of the application icon. Each store
 * reads its key from a Preferences object and falls back to a default for a missing, mistyped or
 * unknown value, without writing anything back. Each setter publishes to subscribers while the key
 * still holds its earlier contents, and it stores even when the value is unchanged. AppIconManager
 * sets the icon only after publishing, and only when the icon reports an image of that name;
 * otherwise it logs. RecordingIcon answers hasImage from a fixed list and records every name it is
 * set to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "app/appearance/DonationStore.h"
#include "app/appearance/MenuBarIconStyleStore.h"
#include "platform/core/Log.h"

namespace tembrel {
namespace {

// An application icon that has the images it is given and records what it was set to.
class RecordingIcon final : public ApplicationIcon {
public:
    // The given list fixes which names hasImage reports as present.
    explicit RecordingIcon(std::vector<std::string> images) : images_(std::move(images)) {}
    bool hasImage(const std::string& name) const override {
        return std::find(images_.begin(), images_.end(), name) != images_.end();
    }
    // Appends on every call, repeats included, so tests can count how many times the icon was set.
    void setIcon(const std::string& name) override { set.push_back(name); }

    std::vector<std::string> set;

private:
    std::vector<std::string> images_;
};

// Has all three theme images, so no theme choice takes the missing-image path.
std::shared_ptr<RecordingIcon> iconWithAllImages() {
    return std::make_shared<RecordingIcon>(
        std::vector<std::string>{"AppIcon-Blue", "AppIcon-Green", "AppIcon-Red"});
}

// What each store reads from one stored value, as raw text ("true"/"false" for the flag).
struct StoreProbe {
    const char* key;
    // Builds a fresh store on the given preferences and renders its current value as raw text.
    std::function<std::string(Preferences&)> read;
};

const StoreProbe appearance{AppearanceStore::key,
                            [](Preferences& d) { return std::string(rawValue(AppearanceStore(d).mode().value())); }};
const StoreProbe theme{AppIconManager::themeKey, [](Preferences& d) {
                           return std::string(rawValue(AppIconManager(d, iconWithAllImages()).currentTheme().value()));
                       }};
const StoreProbe menuBar{MenuBarIconStyleStore::key, [](Preferences& d) {
                             return std::string(rawValue(MenuBarIconStyleStore(d).style().value()));
                         }};
const StoreProbe donation{DonationStore::key, [](Preferences& d) {
                              return std::string(DonationStore(d).isBannerDismissed().value() ? "true" : "false");
                          }};

TEST(AppearanceStores, ReadStoredValuesOrTheirDefaults) {
    struct Case {
        const StoreProbe* store;
        std::optional<PreferenceValue> stored;
        const char* expected;
    };
    // Defaults are system, blue, branded and false. For the donation flag, nonzero numbers and
    // "YES" read as true, while "no" and an array read as false. Wrong case, unknown text and
    // other types fall back to the default.
    const Case cases[] = {
        {&appearance, std::nullopt, "system"},
        {&appearance, "light", "light"},
        {&appearance, "dark", "dark"},
        {&appearance, "system", "system"},
        {&appearance, "Dark", "system"},
        {&appearance, "midnight", "system"},
        {&appearance, 1, "system"},
        {&appearance, PreferenceArray{"dark"}, "system"},
        {&theme, std::nullopt, "blue"},
        {&theme, "green", "green"},
        {&theme, "red", "red"},
        {&theme, "Red", "blue"},
        {&theme, "purple", "blue"},
        {&theme, true, "blue"},
        {&theme, PreferenceDictionary{{"red", "red"}}, "blue"},
        {&menuBar, std::nullopt, "branded"},
        {&menuBar, "generic", "generic"},
        {&menuBar, "GENERIC", "branded"},
        {&menuBar, 2.0, "branded"},
        // The flag is read with the converting Boolean read.
        {&donation, std::nullopt, "false"},
        {&donation, true, "true"},
        {&donation, false, "false"},
        {&donation, 1, "true"},
        {&donation, 0, "false"},
        {&donation, 0.5, "true"},
        {&donation, "YES", "true"},
        {&donation, "no", "false"},
        {&donation, PreferenceArray{true}, "false"},
    };
    for (const Case& c : cases) {
        Preferences defaults;
        // A nullopt case leaves the key unset, which takes each store's missing-value default.
        if (c.stored) defaults.set(c.store->key, *c.stored);
        // The pointer difference gives the case's index for the failure message.
        EXPECT_EQ(c.store->read(defaults), c.expected) << c.store->key << " case " << (&c - cases);
        // Comparing whole optionals checks both that an unset key stays absent and that a stored
        // value is untouched. For example, "Dark" stays "Dark" in the preferences though it reads
        // as system.
        EXPECT_EQ(defaults.value(c.store->key), c.stored) << "reading writes nothing back: " << c.store->key;
    }
}

// Records each published value and whether it was already stored at that moment.
template <class T>
struct PublishLog {
    std::vector<T> values;
    std::vector<bool> storedWhenPublished;
};

TEST(AppearanceStores, EveryAssignmentPublishesThenStoresTheRawValue) {
    Preferences defaults;
    AppearanceStore appearanceStore(defaults);
    MenuBarIconStyleStore menuBarStore(defaults);
    DonationStore donationStore(defaults);

    PublishLog<AppearanceMode> modes;
    // The sink's callback runs at once with the current value and then on every set. The second
    // vector notes whether the key existed at each call.
    auto modeSub = appearanceStore.mode().sink([&](AppearanceMode m) {
        modes.values.push_back(m);
        modes.storedWhenPublished.push_back(defaults.contains(AppearanceStore::key));
    });
    appearanceStore.setMode(AppearanceMode::system);  // the value it already had: published and stored
    appearanceStore.setMode(AppearanceMode::dark);
    // The first entry is the initial system value. Setting system again still publishes.
    EXPECT_EQ(modes.values, (std::vector{AppearanceMode::system, AppearanceMode::system, AppearanceMode::dark}));
    // The second entry is false although setMode(system) then stores, so publishing happens before
    // storing. The third sees the key that the system assignment had stored.
    EXPECT_EQ(modes.storedWhenPublished, (std::vector{false, false, true}));
    EXPECT_EQ(defaults.textValue(AppearanceStore::key), "dark");

    PublishLog<MenuBarIconStyle> styles;
    auto styleSub = menuBarStore.style().sink([&](MenuBarIconStyle s) { styles.values.push_back(s); });
    menuBarStore.setStyle(MenuBarIconStyle::generic);
    menuBarStore.setStyle(MenuBarIconStyle::generic);
    // Setting generic twice publishes twice: repeats are not filtered out.
    EXPECT_EQ(styles.values,
              (std::vector{MenuBarIconStyle::branded, MenuBarIconStyle::generic, MenuBarIconStyle::generic}));
    EXPECT_EQ(defaults.textValue(MenuBarIconStyleStore::key), "generic");

    PublishLog<bool> dismissals;
    auto donationSub = donationStore.isBannerDismissed().sink([&](bool d) {
        dismissals.values.push_back(d);
        dismissals.storedWhenPublished.push_back(defaults.contains(DonationStore::key));
    });
    donationStore.setIsBannerDismissed(true);
    // Removing the key between the two dismissals makes the second store observable. Both
    // publications then see no key, and the final boolValue shows that the second set wrote true
    // again.
    defaults.remove(DonationStore::key);
    donationStore.setIsBannerDismissed(true);  // a second dismissal stores true again
    EXPECT_EQ(dismissals.values, (std::vector{false, true, true}));
    EXPECT_EQ(dismissals.storedWhenPublished, (std::vector{false, false, false}));
    EXPECT_EQ(defaults.boolValue(DonationStore::key), true) << "stored as a Boolean";

    // A fresh set of stores reads back what was stored.
    EXPECT_EQ(AppearanceStore(defaults).mode().value(), AppearanceMode::dark);
    EXPECT_EQ(MenuBarIconStyleStore(defaults).style().value(), MenuBarIconStyle::generic);
    EXPECT_TRUE(DonationStore(defaults).isBannerDismissed().value());
}

// Construction must not touch the icon. applyIcon is what sets the stored theme's image.
TEST(AppIconManager, CreatingLeavesTheIconAloneAndLaunchSetsTheStoredThemesIcon) {
    Preferences defaults;
    defaults.setText(AppIconManager::themeKey, "green");
    auto icon = iconWithAllImages();
    CapturingLogSink log;
    AppIconManager manager(defaults, icon);
    EXPECT_TRUE(icon->set.empty());

    // Passes the theme read back from the stored "green".
    manager.applyIcon(manager.currentTheme().value(), false);
    EXPECT_EQ(icon->set, std::vector<std::string>{"AppIcon-Green"});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(defaults.textValue(AppIconManager::themeKey), "green") << "applying stores nothing";
}

TEST(AppIconManager, ChoosingAThemePublishesStoresAndSetsItsIconEvenWhenUnchanged) {
    Preferences defaults;
    auto icon = iconWithAllImages();
    AppIconManager manager(defaults, icon);
    std::vector<AppIconTheme> published;
    std::vector<std::vector<std::string>> iconWhenPublished;
    // Snapshots the recorded icon names at each publication, to show whether the icon was set
    // before or after publishing.
    auto sub = manager.currentTheme().sink([&](AppIconTheme t) {
        published.push_back(t);
        iconWhenPublished.push_back(icon->set);
    });

    manager.setCurrentTheme(AppIconTheme::red);
    manager.setCurrentTheme(AppIconTheme::red);
    EXPECT_EQ(published, (std::vector{AppIconTheme::blue, AppIconTheme::red, AppIconTheme::red}));
    // Index 1 is the first red publication. At that point nothing has been set yet, so setIcon
    // runs after subscribers hear the new theme.
    EXPECT_EQ(iconWhenPublished[1], std::vector<std::string>{}) << "the icon follows the stored theme";
    // Choosing red a second time sets the icon again.
    EXPECT_EQ(icon->set, (std::vector<std::string>{"AppIcon-Red", "AppIcon-Red"}));
    EXPECT_EQ(defaults.textValue(AppIconManager::themeKey), "red");
}

TEST(AppIconManager, AMissingImageIsLoggedAndKeepsThePreviousIcon) {
    Preferences defaults;
    // Has no red image, so choosing red takes the missing-image path.
    auto icon = std::make_shared<RecordingIcon>(std::vector<std::string>{"AppIcon-Blue", "AppIcon-Green"});
    AppIconManager manager(defaults, icon);
    CapturingLogSink log;

    manager.setCurrentTheme(AppIconTheme::green);
    // The theme is still published and stored as red, but setIcon is never called with the red
    // name.
    manager.setCurrentTheme(AppIconTheme::red);
    EXPECT_EQ(manager.currentTheme().value(), AppIconTheme::red) << "the views' colour is still red";
    EXPECT_EQ(defaults.textValue(AppIconManager::themeKey), "red");
    // The icon keeps the green image it was last given.
    EXPECT_EQ(icon->set, std::vector<std::string>{"AppIcon-Green"});
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Tembrel: missing icon asset named AppIcon-Red — check resources/images"});
}

}  // namespace
}  // namespace tembrel
