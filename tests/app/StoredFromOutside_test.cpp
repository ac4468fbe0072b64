// Another program changes preferences.json while the program runs: at the next
// write every store takes the new stored values, as it did at start, and the
// taps, rows and hot keys follow; a value changed here in the meantime stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "app/appearance/DonationStore.h"
#include "app/appearance/MenuBarIconStyleStore.h"
#include "engine/settings/AppAudioPrefsStore.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"
#include "tests/app/DelegateRig.h"

namespace tembrel {
namespace {

using test::DelegateRig;

// Stores a document marking the setup complete before launch, then runs five seconds of virtual
// time so the start has settled before other programs write.
struct StoredFromOutside : ::testing::Test {
    StoredFromOutside() {
        test::writeText(folder.path() / "preferences.json", R"({"Tembrel.setupComplete": true})");
        rig.launch();
        rig.vt.advance(5);
    }

    // The first tapped application's row.
    const AudioProcess& firstRow() const {
        const auto& rows = rig.delegate->processTapManager()->processes().value();
        // The first row with a bundle identifier, since stored per-application values are keyed by
        // it.
        const auto row = std::find_if(rows.begin(), rows.end(), [](const AudioProcess& r) { return r.bundleIdentifier.has_value(); });
        EXPECT_NE(row, rows.end());
        return *row;
    }

    test::TemporaryDirectory folder;
    DelegateRig rig{folder.path()};
};

TEST_F(StoredFromOutside, EveryStoreTakesWhatAnotherProgramStoredAtTheNextWrite) {
    AppDelegate& d = *rig.delegate;
    // Captured before the outside writes so the checks compare against the rows, device and
    // registrations as they were.
    const std::string bundleID = *firstRow().bundleIdentifier;
    const std::int32_t pid = firstRow().id;
    const std::string deviceUID = d.outputDeviceStore()->availableDevices().value().front().uid;
    HotKeyManager& hotKeys = d.services().hotKeys();
    const std::size_t registeredBefore = hotKeys.registered().size();
    ASSERT_GT(registeredBefore, 0u);

    // Another process, writing at once, through stores of its own where a value is a document.
    Preferences other(folder.path());
    other.setReal(MasterVolumeStore::gainKey, 0.25);
    other.setText(AppearanceStore::key, "dark");
    other.setText(MenuBarIconStyleStore::key, "generic");
    other.setBool(DonationStore::key, true);
    other.setText(AppIconManager::themeKey, "green");
    other.setDictionary(OutputDeviceStore::nicknamesKey, {{deviceUID, PreferenceValue("Desk")}});
    other.setBool(OutputDeviceStore::autoSwitchKey, false);
    other.setArray(ProcessTapManager::pinnedKey, {PreferenceValue(bundleID)});
    AppSettings otherSettings(other);
    otherSettings.setDuckLevel(0.5f);
    otherSettings.setShowSoundControls(false);
    PresetStore(other).save("Evening", {{bundleID, PresetLevel{0.3f, false}}}, std::nullopt);
    AppAudioPref quieter;
    quieter.volume = 0.2f;
    quieter.isMuted = true;
    AppAudioPrefsStore(other).setPref(quieter, bundleID);
    // Clearing the nextPreset combo through a separate manager is expected to leave one
    // registration fewer here.
    HotKeyManager otherHotKeys(other, std::make_shared<SimulatedHotKeyService>());
    otherHotKeys.setCombo(std::nullopt, ShortcutAction::nextPreset);
    // And one key both change: this program's value is the one kept.
    other.setBool(AppSettings::scrollToAdjustKey, false);
    d.services().settings().setScrollToAdjust(true);
    // Advancing 1.5 seconds lets the next write happen, and with it the reload of the other
    // program's values.
    rig.vt.advance(1.5);

    struct Follows {
        const char* what;
        std::function<bool()> holds;
    };
    // Each check carries a name, so a failure reports which store did not follow.
    const Follows checks[] = {
        {"master volume", [&] { return d.masterVolumeStore()->gain().value() == 0.25f; }},
        {"appearance", [&] { return d.appearanceStore()->mode().value() == AppearanceMode::dark; }},
        {"tray icon style", [&] { return d.menuBarIconStyleStore()->style().value() == MenuBarIconStyle::generic; }},
        {"donation banner", [&] { return d.donationStore()->isBannerDismissed().value(); }},
        {"theme, and its icon applied",
         [&] {
             const auto& entries = rig.journal->entries();
             // The theme counts only if the journal also shows its icon being set.
             return d.appIconManager()->currentTheme().value() == AppIconTheme::green &&
                    std::find(entries.begin(), entries.end(), "icon.set " + appIconImageName(AppIconTheme::green)) !=
                        entries.end();
         }},
        {"device nickname in the list",
         [&] {
             const auto& devices = d.outputDeviceStore()->availableDevices().value();
             return std::any_of(devices.begin(), devices.end(),
                                [&](const OutputDevice& x) { return x.uid == deviceUID && x.name == "Desk"; });
         }},
        {"Bluetooth auto-switch", [&] { return !d.outputDeviceStore()->autoSwitchToBluetooth().value(); }},
        {"feature settings",
         [&] {
             const AppSettings& s = d.services().settings();
             return s.duckLevel().value() == 0.5f && !s.showSoundControls().value();
         }},
        {"presets",
         [&] {
             const auto& presets = d.services().presets().presets().value();
             return presets.size() == 1 && presets.front().name == "Evening";
         }},
        {"shortcuts, registered again",
         [&] {
             // The combos must match the other manager's, and the hot keys must have been
             // registered again without the cleared one.
             return hotKeys.combos().value() == otherHotKeys.combos().value() &&
                    hotKeys.registered().size() == registeredBefore - 1;
         }},
        {"the application's row, pinned",
         [&] {
             const AudioProcess& row = firstRow();
             // The row keeps its pid and takes the outside volume 0.2, the mute and the pin.
             return row.id == pid && row.volume == 0.2f && row.isMuted && row.isPinned;
         }},
        {"the application's tap",
         [&] {
             // at throws if the process lost its tap; the tap's gain and mute must follow the
             // stored preference.
             const TapControl& control = *d.processTapManager()->taps().at(pid).control;
             return control.gain.load() == 0.2f && control.isMuted.load();
         }},
        {"the key changed here", [&] { return d.services().settings().scrollToAdjust().value(); }},
    };
    for (const Follows& check : checks) EXPECT_TRUE(check.holds()) << check.what;
    // A fresh Preferences reads the file, showing this program's true was written over the other
    // program's false.
    EXPECT_EQ(Preferences(folder.path()).boolValue(AppSettings::scrollToAdjustKey), true);
}

}  // namespace
}  // namespace tembrel
