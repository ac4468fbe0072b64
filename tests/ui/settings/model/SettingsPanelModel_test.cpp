/*
 * Checks the settings layer without any widget: how settingsEntries orders the blocks and
 * dividers, the free helpers that build texts for the duck level, the permission rows, the toggle
 * captions, the update host, the support links and the version, and how SettingsPanelModel passes
 * its calls on to the rig's stores and callbacks. Models are built from
 * test::SettingsRig::config(bool), where true is the window and false the popover. Reads that
 * onShown() queues run only once rig.time.runUntilIdle() is called, and a model destroyed before
 * then leaves the stores untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "SettingsRig.h"
#include "ui/settings/model/SettingsPanelModel.h"

namespace tembrel {
namespace {

using E = SettingsEntry;

// The flags are passed to settingsEntries in field order; supportLinks defaults to true, so only
// the cases that drop the links set it.
struct EntriesCase {
    const char* name;
    bool menuBarIcon;
    bool troubleshooting;
    bool updates;
    std::vector<E> expected;
    bool supportLinks = true;
};

// Each place adds or drops single blocks: the menu bar icon right after appearance, updates after
// support, troubleshooting right before the footer; without links, the support block is left out.
TEST(SettingsEntries, SectionsAndDividersPerPlace) {
    const std::vector<EntriesCase> cases = {
        {"window", false, true, false,
         {E::title, E::theme, E::appearance, E::divider, E::autoSwitch, E::divider, E::features, E::divider,
          E::permissions, E::divider, E::privacyNotice, E::divider, E::support, E::divider, E::troubleshooting,
          E::divider, E::footer}},
        {"popover", true, false, false,
         {E::title, E::theme, E::appearance, E::divider, E::menuBarIcon, E::divider, E::autoSwitch, E::divider,
          E::features, E::divider, E::permissions, E::divider, E::privacyNotice, E::divider, E::support, E::divider,
          E::footer}},
        {"window with updates", false, true, true,
         {E::title, E::theme, E::appearance, E::divider, E::autoSwitch, E::divider, E::features, E::divider,
          E::permissions, E::divider, E::privacyNotice, E::divider, E::support, E::divider, E::updates, E::divider,
          E::troubleshooting, E::divider, E::footer}},
        {"popover with updates", true, false, true,
         {E::title, E::theme, E::appearance, E::divider, E::menuBarIcon, E::divider, E::autoSwitch, E::divider,
          E::features, E::divider, E::permissions, E::divider, E::privacyNotice, E::divider, E::support, E::divider,
          E::updates, E::divider, E::footer}},
        {"neither", false, false, false,
         {E::title, E::theme, E::appearance, E::divider, E::autoSwitch, E::divider, E::features, E::divider,
          E::permissions, E::divider, E::privacyNotice, E::divider, E::support, E::divider, E::footer}},
        // No address built in: the support line goes with its links, and its divider with it.
        {"window without support links", false, true, false,
         {E::title, E::theme, E::appearance, E::divider, E::autoSwitch, E::divider, E::features, E::divider,
          E::permissions, E::divider, E::privacyNotice, E::divider, E::troubleshooting, E::divider, E::footer},
         false},
        {"popover with updates, without support links", true, false, true,
         {E::title, E::theme, E::appearance, E::divider, E::menuBarIcon, E::divider, E::autoSwitch, E::divider,
          E::features, E::divider, E::permissions, E::divider, E::privacyNotice, E::divider, E::updates, E::divider,
          E::footer},
         false},
    };
    for (const auto& c : cases) {
        // Beyond matching the exact list, every result is checked against the divider rules below,
        // so a new case cannot slip in a doubled divider.
        const auto entries = settingsEntries(c.menuBarIcon, c.troubleshooting, c.updates, c.supportLinks);
        EXPECT_EQ(entries, c.expected) << c.name;
        // Never two dividers in a row, never one at either end.
        for (std::size_t i = 1; i < entries.size(); ++i)
            EXPECT_FALSE(entries[i] == E::divider && entries[i - 1] == E::divider) << c.name << " at " << i;
        EXPECT_NE(entries.front(), E::divider);
        EXPECT_NE(entries.back(), E::divider);
    }
}

// Finite levels are shown as whole percents, and 0.555 shows 55%, so the half is not rounded up;
// NaN and both infinities fall back to the 30% default.
TEST(SettingsTexts, DuckLevelPercent) {
    const struct {
        float level;
        const char* text;
    } cases[] = {
        {0.3f, "30%"},
        {0.1f, "10%"},
        {0.8f, "80%"},
        {0.555f, "55%"},
        {std::numeric_limits<float>::quiet_NaN(), "30%"},
        {std::numeric_limits<float>::infinity(), "30%"},
        {-std::numeric_limits<float>::infinity(), "30%"},
    };
    for (const auto& c : cases) EXPECT_EQ(duckLevelText(c.level), c.text) << c.level;
    // shownDuckLevel swaps a non-number for AppSettings::defaultDuckLevel and passes any finite
    // level through unchanged.
    EXPECT_EQ(shownDuckLevel(std::numeric_limits<float>::quiet_NaN()), AppSettings::defaultDuckLevel);
    EXPECT_EQ(shownDuckLevel(0.5f), 0.5f);
}

// Only authorized audio and granted input get the green dot; each other status, including an input
// that is unavailable, keeps it orange with its own text.
TEST(SettingsTexts, PermissionRowsAndDots) {
    using A = AudioRecordingPermission::Status;
    using I = InputMonitoringPermission::Status;
    const struct {
        SettingsPermissionRow row;
        SettingsPermissionRow expected;
    } cases[] = {
        {audioPermissionRow(A::unknown), {"System Audio Recording", "Not requested", PermissionDot::orange}},
        {audioPermissionRow(A::denied), {"System Audio Recording", "Denied", PermissionDot::orange}},
        {audioPermissionRow(A::authorized), {"System Audio Recording", "Granted", PermissionDot::green}},
        {inputPermissionRow(I::granted), {"Input Monitoring", "Granted", PermissionDot::green}},
        {inputPermissionRow(I::denied), {"Input Monitoring", "Not granted", PermissionDot::orange}},
        {inputPermissionRow(I::unavailable), {"Input Monitoring", "Needs X11", PermissionDot::orange}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.row, c.expected) << c.expected.statusText;
}

// The update caption is the only one here that takes an argument, the feed address, from which the
// host is cut out.
TEST(SettingsTexts, TogglesSpeakOfThisDesktop) {
    EXPECT_EQ(settingsToggleTexts(SettingsToggle::openAtLogin).caption,
              "Start Tembrel automatically when you log in to your computer.");
    EXPECT_EQ(settingsToggleTexts(SettingsToggle::autoSwitch).title, "Auto-switch to AirPods");
    EXPECT_EQ(settingsToggleTexts(SettingsToggle::checkUpdates, "https://updates.example.test/feed.xml").caption,
              "Tembrel checks updates.example.test for new versions.");
}

// The host is cut from the address without scheme, user info, port, path or query; an IPv6 host
// keeps its brackets, and an address with no scheme still yields its host.
TEST(SettingsTexts, UpdateHost) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"https://updates.example.test/appcast.xml", "updates.example.test"},
        {"https://user:pw@example.test:8443/feed?x=1", "example.test"},
        {"https://[::1]:8080/feed", "[::1]"},
        {"example.test/feed", "example.test"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updatesCaption(c.url), std::string("Tembrel checks ") + c.host + " for new versions.") << c.url;
}

// An empty address drops its link; with both present, the donation link comes first.
TEST(SettingsTexts, LinksWithoutAnAddressAreLeftOut) {
    EXPECT_TRUE(supportLinks("", "").empty());
    EXPECT_EQ(supportLinks("https://d", ""), (std::vector<SupportLink>{{"Support the developer ☕", "https://d"}}));
    EXPECT_EQ(supportLinks("", "https://o"), (std::vector<SupportLink>{{"Try our other apps →", "https://o"}}));
    EXPECT_EQ(supportLinks("https://d", "https://o").size(), 2u);
}

// The version and the build fall back to 1.0 and 1 independently when they are missing or not
// strings, as the mixed and half-filled cases show.
TEST(SettingsTexts, VersionString) {
    const struct {
        PreferenceDictionary info;
        const char* text;
    } cases[] = {
        {{{"ShortVersionString", PreferenceValue("2.4.1")}, {"BuildNumber", PreferenceValue("318")}},
         "Version 2.4.1 (318)"},
        {{}, "Version 1.0 (1)"},
        {{{"ShortVersionString", PreferenceValue(std::int64_t{2})}, {"BuildNumber", PreferenceValue(true)}},
         "Version 1.0 (1)"},
        {{{"ShortVersionString", PreferenceValue("3.0")}}, "Version 3.0 (1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsVersionString(BundleInfo(c.info)), c.text);
}

TEST(SettingsPanelModel, LoginItemFollowsTheServiceWhenShownWithoutRegistering) {
    const struct {
        LoginItemStatus service;
        bool switchBefore;
        bool switchAfter;
        // The counter starts at -1 because subscribing delivers the current value at once, which
        // takes it to 0.
        int publishes;  // after the first delivery
    } cases[] = {
        {LoginItemStatus::notRegistered, true, false, 1},  // switched off elsewhere
        {LoginItemStatus::enabled, false, true, 1},
        {LoginItemStatus::enabled, true, true, 0},  // same: left alone
        {LoginItemStatus::requiresApproval, false, false, 0},
    };
    for (const auto& c : cases) {
        test::SettingsRig rig;
        // The manager is built while the service matches switchBefore, and the service changes
        // only afterwards, as if it were changed outside the app.
        rig.loginItems->current = c.switchBefore ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
        rig.launchAtLogin = std::make_shared<LaunchAtLoginManager>(rig.loginItems);
        ASSERT_EQ(rig.launchAtLogin->isEnabled().value(), c.switchBefore);
        rig.loginItems->current = c.service;
        int publishes = -1;
        auto sub = rig.launchAtLogin->isEnabled().sink([&](bool) { ++publishes; });
        SettingsPanelModel model(rig.config(true));
        model.onShown();
        EXPECT_EQ(publishes, 0) << "runs on a later turn";
        rig.time.runUntilIdle();
        // Approval still pending reads as off, so a switch that is already off does not publish.
        EXPECT_EQ(rig.launchAtLogin->isEnabled().value(), c.switchAfter);
        EXPECT_EQ(publishes, c.publishes);
        // Following the service only reads it; it never registers or unregisters the item.
        EXPECT_TRUE(rig.loginItems->calls.empty());
    }
}

TEST(SettingsPanelModel, PermissionsReadAgainWhenShown) {
    test::SettingsRig rig;
    SettingsPanelModel model(rig.config(false));
    EXPECT_EQ(model.audioPermission().status().value(), AudioRecordingPermission::Status::unknown);
    EXPECT_EQ(model.inputPermission().status().value(), InputMonitoringPermission::Status::denied);
    rig.capture->state = AudioCaptureAccessState::granted;
    rig.listen->observable = true;
    model.onShown();
    rig.time.runUntilIdle();
    EXPECT_EQ(model.audioPermission().status().value(), AudioRecordingPermission::Status::authorized);
    EXPECT_EQ(model.inputPermission().status().value(), InputMonitoringPermission::Status::granted);
}

// The model is destroyed before its queued refresh runs, so the switch stays off even though the
// service now says enabled.
TEST(SettingsPanelModel, RefreshQueuedForAPanelThatIsGoneDoesNothing) {
    test::SettingsRig rig;
    rig.loginItems->current = LoginItemStatus::enabled;
    {
        SettingsPanelModel model(rig.config(true));
        model.onShown();
    }
    rig.time.runUntilIdle();
    EXPECT_FALSE(rig.launchAtLogin->isEnabled().value());
}

TEST(SettingsPanelModel, MenuBarIconStyleRestartsOnlyOnAChange) {
    test::SettingsRig rig;
    SettingsPanelModel model(rig.config(false));
    // In a fresh rig the style already reads as branded, so picking it is no change and does not
    // restart.
    model.selectMenuBarIconStyle(MenuBarIconStyle::branded);
    EXPECT_EQ(rig.restarts, 0);
    model.selectMenuBarIconStyle(MenuBarIconStyle::generic);
    EXPECT_EQ(rig.restarts, 1);
    // The stored value is the style's lower-case name under the store's key.
    EXPECT_EQ(rig.defaults.stringForKey(MenuBarIconStyleStore::key), "generic");
}

TEST(SettingsPanelModel, ControlsWriteTheirStores) {
    test::SettingsRig rig;
    SettingsPanelModel model(rig.config(true));
    model.selectTheme(AppIconTheme::red);
    model.selectTheme(AppIconTheme::red);  // again: stored and applied again
    EXPECT_EQ(rig.icon->set, (std::vector<std::string>{"AppIcon-Red", "AppIcon-Red"}));
    EXPECT_EQ(rig.defaults.stringForKey(AppIconManager::themeKey), "red");
    model.selectAppearance(AppearanceMode::dark);
    EXPECT_EQ(rig.defaults.stringForKey(AppearanceStore::key), "dark");
    model.setAutoSwitch(true);
    EXPECT_TRUE(rig.devices->autoSwitchToBluetooth().value());
    model.setOpenAtLogin(true);
    EXPECT_EQ(rig.loginItems->calls, std::vector<std::string>{"register"});
    model.setAutoDuck(true);
    // Whether the duck level row is shown follows the auto-duck switch in the model, with no
    // widget involved.
    EXPECT_TRUE(model.duckLevelRowShown());
    model.setDuckLevel(0.8f);
    EXPECT_EQ(rig.settings.duckLevel().value(), 0.8f);
    model.setAutoDuck(false);
    EXPECT_FALSE(model.duckLevelRowShown());
    model.setShowSoundControls(false);
    model.setScrollToAdjust(false);
    EXPECT_FALSE(rig.settings.showSoundControls().value());
    EXPECT_FALSE(rig.settings.scrollToAdjust().value());
    model.openShortcuts();
    model.editPermissions();
    model.restart();
    model.quit();
    EXPECT_EQ(rig.shortcutsOpened, 1);
    EXPECT_EQ(rig.setupOpened, 1);
    EXPECT_EQ(rig.restarts, 1);
    EXPECT_EQ(rig.quits, 1);
    // The links come back in the order supportLinks builds them, so opening each gives donation
    // first, then other apps.
    for (const SupportLink& link : model.links()) model.openLink(link);
    EXPECT_EQ(rig.opened, (std::vector<std::string>{"https://example.test/donate", "https://example.test/apps"}));
}

TEST(SettingsPanelModel, WithoutShortcutsWindowTheButtonDoesNothing) {
    test::SettingsRig rig;
    SettingsPanelConfig config = rig.config(true);
    config.onOpenShortcuts = nullptr;
    SettingsPanelModel model(std::move(config));
    // A missing callback is checked before it is called, so nothing is counted.
    model.openShortcuts();  // must not throw bad_function_call
    EXPECT_EQ(rig.shortcutsOpened, 0);
}

TEST(SettingsPanelModel, UpdatesOnlyWithAController) {
    test::SettingsRig rig;
    {
        // Without an updater the model reports no updates, and both setting automatic checks and
        // asking for a check do nothing.
        SettingsPanelModel model(rig.config(true));
        EXPECT_FALSE(model.updatesAvailable());
        EXPECT_FALSE(model.automaticallyChecksForUpdates());
        model.setAutomaticallyChecksForUpdates(true);
        model.checkForUpdates();
        EXPECT_FALSE(model.automaticallyChecksForUpdates());
    }
    test::FakeUpdater* fake = nullptr;
    // The bundle info carries a feed address and a key, and with them the manager reports itself
    // available, which the next ASSERT checks.
    const BundleInfo bundle(PreferenceDictionary{{"UpdateFeedURL", PreferenceValue("https://u.example.test/feed")},
                                                 {"UpdatePublicKey", PreferenceValue("key")}});
    UpdaterManager updater(bundle, [&](const std::string&, const std::string&) {
        auto controller = std::make_unique<test::FakeUpdater>();
        fake = controller.get();
        return std::unique_ptr<UpdaterController>(std::move(controller));
    });
    ASSERT_TRUE(updater.isAvailable().value());
    SettingsPanelConfig config = rig.config(false);
    config.updater = &updater;
    SettingsPanelModel model(std::move(config));
    EXPECT_TRUE(model.updatesAvailable());
    const auto entries = model.entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), E::updates), entries.end());
    // The fake controller starts out automatic, and the model reads that through the manager;
    // turning it off and checking both reach the fake.
    EXPECT_TRUE(model.automaticallyChecksForUpdates());
    model.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(fake->automatic);
    model.checkForUpdates();
    EXPECT_EQ(fake->checks, 1);
}

}  // namespace
}  // namespace tembrel
