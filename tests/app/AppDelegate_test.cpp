/*
 * Tests AppDelegate through DelegateRig's journal of side effects and its virtual clock. They
 * cover the order in which parts are created, launched and stopped, and the delays with which
 * device selection, system default changes, device-set changes and wakes lead to tap rebuilds.
 * They also check settings pipelines and that callbacks handed out at launch stop acting once the
 * delegate is released. Stored preferences are set before create() or launch(), a journal mark is
 * taken, and only entries after it are compared. rebuildTimes() holds absolute virtual times,
 * which since() turns into offsets from a t0 taken after launch.
 */
#include <gtest/gtest.h>

#include "app/appearance/MenuBarIconStyleStore.h"
#include "support/TemporaryDirectory.h"
#include "tests/app/DelegateRig.h"

namespace tembrel {
namespace {

using Entries = std::vector<std::string>;
using test::DelegateRig;

// Seven shortcut registrations, expected at launch and again whenever shortcuts are switched back
// on.
const Entries allHotKeysRegistered = {"hotKeys.register 1", "hotKeys.register 2", "hotKeys.register 3",
                                      "hotKeys.register 4", "hotKeys.register 5", "hotKeys.register 6",
                                      "hotKeys.register 7"};

Entries concat(std::initializer_list<Entries> parts) {
    Entries all;
    for (const Entries& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Times relative to t0, rounded to milliseconds.
std::vector<double> since(double t0, const std::vector<double>& times) {
    std::vector<double> out;
    // Rounding to the millisecond lets clock sums compare exactly: an offset of
    // 0.30000000000000004 becomes 0.3.
    for (double t : times) out.push_back(std::round((t - t0) * 1000) / 1000);
    return out;
}

// --- creation, launch and termination orders ---

TEST(AppDelegateOrder, InitializerMakesEveryPartInOrderAndStartsNothing) {
    DelegateRig rig;
    // create() only constructs the delegate; launch() is not run.
    rig.create();
    EXPECT_EQ(rig.journal->entries(),
              (Entries{"create mediaKeyMonitor", "create appIconManager", "create appearanceStore",
                       "create levelMeterStore", "create donationStore", "create launchAtLoginManager",
                       "create menuBarIconStyleStore", "create outputDeviceStore", "create masterVolumeStore",
                       "use services", "create hotKeys", "create updater", "create processTapManager"}));
    EXPECT_TRUE(rig.delegate->processTapManager()->taps().empty());
    // Nothing was started: no taps made and no hardware listeners installed.
    EXPECT_EQ(rig.sim.liveObjects().listeners, 0u);
}

TEST(AppDelegateOrder, StoredDisplayModeIsReadExactlyAndNothingIsStored) {
    struct Case {
        std::optional<PreferenceValue> stored;
        AppDisplayMode expected;
    };
    // Only the exact text "menuBar" selects tray mode; other capitalisations, a trailing blank,
    // numbers and Booleans all fall back to window.
    const std::vector<Case> cases = {
        {std::nullopt, AppDisplayMode::window},
        {PreferenceValue(std::string("menuBar")), AppDisplayMode::menuBar},
        {PreferenceValue(std::string("window")), AppDisplayMode::window},
        {PreferenceValue(std::string("MenuBar")), AppDisplayMode::window},
        {PreferenceValue(std::string("menubar")), AppDisplayMode::window},
        {PreferenceValue(std::string("menuBar ")), AppDisplayMode::window},
        {PreferenceValue(std::int64_t{1}), AppDisplayMode::window},
        {PreferenceValue(true), AppDisplayMode::window},
    };
    for (const Case& c : cases) {
        DelegateRig rig;
        if (c.stored) rig.defaults.set(AppDelegate::displayModeKey, *c.stored);
        rig.create();
        EXPECT_EQ(rig.delegate->displayMode().value(), c.expected);
        // The stored value, or its absence, is left untouched, and no mode is applied while
        // creating.
        EXPECT_EQ(rig.defaults.value(AppDelegate::displayModeKey), c.stored);
        EXPECT_EQ(std::count(rig.journal->entries().begin(), rig.journal->entries().end(), "displayMode.apply window") +
                      std::count(rig.journal->entries().begin(), rig.journal->entries().end(),
                                 "displayMode.apply menuBar"),
                  0);
    }
}

TEST(AppDelegateOrder, LaunchRunsItsStepsInOrderThenTheSetupOrTheDisplayMode) {
    const Entries engineAndInput = concat({{"mainMenu.build", "icon.set AppIcon-Blue", "hardware.listen",
                                            "hardware.tap", "scrollMonitors.install", "mediaKeys.start",
                                            "hotKeys.installHandler"},
                                           allHotKeysRegistered});
    // The launch asks for a taskbar entry, and so does showing the setup.
    const Entries setupShown = {"activationPolicy regular", "setupWindow 1.make", "activationPolicy regular",
                                "setupWindow 1.show"};
    struct Case {
        const char* name;
        std::optional<PreferenceValue> setupComplete;
        std::optional<std::string> displayMode;
        Entries ending;
    };
    // Only a stored Boolean true counts as a finished setup; the text "true" and the number 1
    // still show the setup window.
    const std::vector<Case> cases = {
        {"finished, window", PreferenceValue(true), std::nullopt, {"displayMode.apply window"}},
        {"finished, tray", PreferenceValue(true), "menuBar", {"displayMode.apply menuBar"}},
        {"not finished: taskbar entry even in tray mode", std::nullopt, "menuBar", setupShown},
        {"stored false", PreferenceValue(false), std::nullopt, setupShown},
        {"text is not a Boolean", PreferenceValue(std::string("true")), std::nullopt, setupShown},
        {"number is not a Boolean", PreferenceValue(std::int64_t{1}), "menuBar", setupShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelegateRig rig;
        if (c.setupComplete) rig.defaults.set(AppDelegate::setupCompleteKey, *c.setupComplete);
        if (c.displayMode) rig.defaults.setText(AppDelegate::displayModeKey, *c.displayMode);
        rig.create();
        // The mark excludes creation entries, so only what launch() adds is compared.
        const std::size_t created = rig.journal->entries().size();
        rig.launch();
        EXPECT_EQ(rig.entriesSince(created), concat({engineAndInput, c.ending}));
        EXPECT_EQ(rig.delegate->processTapManager()->taps().size(), 3u);  // the demo's three playing processes
    }
}

TEST(AppDelegateOrder, LaunchStartsTheMeterAndTerminationStopsItLast) {
    DelegateRig rig;
    rig.launch();
    AudioLevelMeter::shared().raise(0.5f);
    // A short advance of the virtual clock lets the meter take up the raised level.
    rig.vt.advance(0.05);
    EXPECT_GT(rig.delegate->levelMeterStore()->level().value(), 0.0f);

    const std::size_t launched = rig.journal->entries().size();
    // Termination stops media keys, then the tap, then the hardware listener, in that order and
    // nothing else.
    rig.delegate->applicationWillTerminate();
    // Hot keys, scroll monitors and the rest end with the process: not undone.
    EXPECT_EQ(rig.entriesSince(launched), (Entries{"mediaKeys.stop", "hardware.untap", "hardware.unlisten"}));
    EXPECT_TRUE(rig.delegate->processTapManager()->taps().empty());
    EXPECT_EQ(rig.sim.liveObjects().taps, 0u);
    EXPECT_EQ(rig.sim.liveObjects().aggregates, 0u);

    const float stopped = rig.delegate->levelMeterStore()->level().value();
    AudioLevelMeter::shared().raise(1.0f);
    rig.vt.advance(0.5);
    // After termination the meter no longer follows the shared level, even a full second later.
    EXPECT_EQ(rig.delegate->levelMeterStore()->level().value(), stopped);
    AudioLevelMeter::shared().take();
}

TEST(AppDelegateOrder, TerminationWritesThePreferencesStillWaitingForTheLoop) {
    test::TemporaryDirectory folder;
    // Backed by a real folder, so Preferences read from disk show what has actually been written.
    DelegateRig rig(folder.path());
    rig.launch();
    rig.vt.runUntilIdle();
    rig.delegate->masterVolumeStore()->setGain(0.5f);
    // The gain is only queued for a later loop turn, so the disk still holds another value.
    EXPECT_NE(Preferences(folder.path()).floatForKey(MasterVolumeStore::gainKey), 0.5f);  // not yet on disk
    rig.delegate->applicationWillTerminate();
    // applicationWillTerminate writes the queued preference before returning.
    EXPECT_EQ(Preferences(folder.path()).floatForKey(MasterVolumeStore::gainKey), 0.5f);
}

TEST(AppDelegateOrder, AtLaunchNothingRebuilds) {
    struct Case {
        const char* name;
        std::optional<std::string> storedSelection;
    };
    // Even a stored device that is absent causes no rebuild, default write or tray image refresh
    // at launch.
    const std::vector<Case> cases = {
        {"following the system default", std::nullopt},
        {"a stored device that is present", DemoScenario::headphonesUID},
        {"a stored device that is missing", "unplugged-device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelegateRig rig;
        if (c.storedSelection) rig.defaults.setText(OutputDeviceStore::selectionKey, *c.storedSelection);
        rig.launch();
        rig.vt.advance(5);
        EXPECT_TRUE(rig.rebuildTimes().empty());
        EXPECT_EQ(rig.hardware.tapsMade(), 3u);
        EXPECT_EQ(rig.hardware.defaultOutputWrites, 0);
        EXPECT_EQ(std::count(rig.journal->entries().begin(), rig.journal->entries().end(), "statusItem.refreshImage"),
                  0);
    }
}

// --- A: device selection ---

// Each selection rebuilds 0.3 s after its own change, unless an earlier rebuild has put
// the taps where it wants them already: three quick selections cost one rebuild.
TEST(AppDelegatePipelines, EverySelectionRebuildsThreeTenthsOfASecondAfterItsOwnChange) {
    // Selections at 0, 0.1 and 0.2 s leave nothing done at 0.29 s and one rebuild at 0.3 s. After
    // 1.29 s of clock in all, selecting speakers rebuilds at 1.29 + 0.3 = 1.59 s.
    DelegateRig rig;
    rig.launch();
    auto devices = rig.delegate->outputDeviceStore();
    const double t0 = rig.vt.now();
    devices->setSelectedDeviceUID(DemoScenario::headphonesUID);
    // The system default is written inside the setter, not with the delayed rebuild.
    EXPECT_EQ(rig.hardware.defaultOutputWrites, 1);  // made the system default at once
    rig.vt.advance(0.1);
    devices->setSelectedDeviceUID(DemoScenario::speakersUID);
    rig.vt.advance(0.1);
    devices->setSelectedDeviceUID(DemoScenario::headphonesUID);
    rig.vt.advance(0.09);
    EXPECT_TRUE(rig.rebuildTimes().empty());
    rig.vt.advance(1);
    EXPECT_EQ(since(t0, rig.rebuildTimes()), (std::vector<double>{0.3}));
    devices->setSelectedDeviceUID(DemoScenario::speakersUID);
    rig.vt.advance(1);
    EXPECT_EQ(since(t0, rig.rebuildTimes()), (std::vector<double>{0.3, 1.59}));
}

TEST(AppDelegatePipelines, ClearingTheSelectionChangesNoDefaultButStillRebuilds) {
    DelegateRig rig;
    rig.defaults.setText(OutputDeviceStore::selectionKey, DemoScenario::headphonesUID);
    rig.launch();
    const int writes = rig.hardware.defaultOutputWrites;
    const double t0 = rig.vt.now();
    rig.delegate->outputDeviceStore()->setSelectedDeviceUID(std::nullopt);
    rig.vt.advance(1);
    // Clearing the selection writes no new system default, yet a rebuild still follows 0.3 s
    // later.
    EXPECT_EQ(rig.hardware.defaultOutputWrites, writes);
    EXPECT_EQ(since(t0, rig.rebuildTimes()), (std::vector<double>{0.3}));
}

TEST(AppDelegatePipelines, TheScheduledRebuildRunsAfterTheDelegateIsGone) {
    DelegateRig rig;
    rig.launch();
    const double t0 = rig.vt.now();
    rig.delegate->outputDeviceStore()->setSelectedDeviceUID(DemoScenario::headphonesUID);
    std::weak_ptr<AppDelegate> weak = rig.delegate;
    rig.delegate.reset();
    // The delayed rebuild holds the delegate, so it stays alive until the rebuild has run and then
    // goes.
    EXPECT_FALSE(weak.expired());  // the delayed rebuild keeps it
    rig.vt.advance(1);
    EXPECT_EQ(since(t0, rig.rebuildTimes()), (std::vector<double>{0.3}));
    EXPECT_TRUE(weak.expired());
}

// --- B: system default output ---

TEST(AppDelegatePipelines, ABurstOfDefaultChangesRebuildsOnceOnlyWithoutASelection) {
    struct Case {
        const char* name;
        std::optional<std::string> selection;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"following the system default", std::nullopt, {0.6}},
        {"a device selected", DemoScenario::speakersUID, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelegateRig rig;
        if (c.selection) rig.defaults.setText(OutputDeviceStore::selectionKey, *c.selection);
        rig.launch();
        const double t0 = rig.vt.now();
        auto& changed = rig.delegate->outputDeviceStore()->systemDefaultOutputChanged();
        // Changes at 0, 0.1 and 0.2 s give nothing by 0.59 s and one rebuild at 0.6 s, 0.4 s after
        // the last; with a device selected, none.
        changed.send();
        rig.vt.advance(0.1);
        changed.send();
        rig.vt.advance(0.1);
        changed.send();
        rig.vt.advance(0.39);
        EXPECT_TRUE(rig.rebuildTimes().empty());
        rig.vt.advance(1);
        EXPECT_EQ(since(t0, rig.rebuildTimes()), c.expected);
    }
}

TEST(AppDelegatePipelines, TheUserPickingAnotherDefaultRebuildsWhenFollowingIt) {
    DelegateRig rig;
    rig.launch();
    const double t0 = rig.vt.now();
    rig.sim.userSetDefaultOutput(rig.demo.devices.at(DemoScenario::headphonesUID));
    rig.vt.advance(2);
    ASSERT_EQ(rig.rebuildTimes().size(), 1u);
    // A default chosen outside the app is followed by a rebuild 0.4 s later.
    EXPECT_NEAR(rig.rebuildTimes()[0] - t0, 0.4, 0.001);
}

// --- C: device set ---

TEST(AppDelegatePipelines, ANewDeviceRebuildsOnceAfterTheListSettles) {
    DelegateRig rig;
    rig.launch();
    const double t0 = rig.vt.now();
    SimDeviceSpec usb;
    usb.uid = "usb-dac";
    usb.name = "USB DAC";
    // Devices added at 0 and 0.3 s give nothing by 0.89 s and one rebuild at 0.9 s, 0.6 s after
    // the last addition.
    rig.sim.addDevice(usb);
    rig.vt.advance(0.3);
    SimDeviceSpec hdmi;
    hdmi.uid = "hdmi";
    hdmi.name = "HDMI";
    rig.sim.addDevice(hdmi);
    rig.vt.advance(0.59);
    EXPECT_TRUE(rig.rebuildTimes().empty());
    rig.vt.advance(1);
    EXPECT_EQ(since(t0, rig.rebuildTimes()), (std::vector<double>{0.9}));
}

TEST(AppDelegatePipelines, ARenameKeepsTheSameSetOfDevicesAndRebuildsNothing) {
    DelegateRig rig;
    rig.launch();
    int published = 0;
    Cancellable watch = rig.delegate->outputDeviceStore()->availableDevices().publisher().dropFirst().sink(
        [&](const std::vector<OutputDevice>&) { ++published; });
    // The first set after connecting equals the one present then: with the
    // duplicates removed before the first value is dropped, neither rebuilds.
    rig.delegate->outputDeviceStore()->setNickname("Desk", DemoScenario::speakersUID);
    rig.delegate->outputDeviceStore()->refreshDevices(false);
    rig.vt.advance(2);
    // The device list is still published at least once; only the rebuild is held back, since the
    // set of devices is the same.
    EXPECT_GE(published, 1);
    EXPECT_TRUE(rig.rebuildTimes().empty());
}

// --- D: wake ---

TEST(AppDelegatePipelines, TwoWakesASecondApartRebuildTwoSecondsAfterEach) {
    DelegateRig rig;
    rig.launch();
    const double t0 = rig.vt.now();
    // Wakes at 0 and 1 s are not merged: each rebuilds 2 s after itself, at 2.0 and 3.0 s.
    rig.didWake.send();
    rig.vt.advance(1);
    rig.didWake.send();
    rig.vt.advance(0.99);
    EXPECT_TRUE(rig.rebuildTimes().empty());
    rig.vt.advance(2);
    EXPECT_EQ(since(t0, rig.rebuildTimes()), (std::vector<double>{2.0, 3.0}));
}

TEST(AppDelegatePipelines, DebouncedAndDelayedWorkDoesNothingOnceTheDelegateIsGone) {
    DelegateRig rig;
    rig.launch();
    std::weak_ptr<AppDelegate> weak = rig.delegate;
    auto devices = rig.delegate->outputDeviceStore();
    devices->systemDefaultOutputChanged().send();
    rig.didWake.send();
    SimDeviceSpec usb;
    usb.uid = "usb-dac";
    rig.sim.addDevice(usb);
    rig.vt.runUntilIdle();
    rig.delegate.reset();
    // The delegate is gone as soon as the rig lets go, so nothing still pending holds it, unlike
    // the selection rebuild.
    EXPECT_TRUE(weak.expired());
    rig.vt.advance(3);
    EXPECT_TRUE(rig.rebuildTimes().empty());
}

// --- E: shortcuts enabled ---

TEST(AppDelegatePipelines, ShortcutsSwitchedOnLaterInstallTheHandlerOnce) {
    DelegateRig rig;
    rig.defaults.setBool(AppSettings::shortcutsEnabledKey, false);
    rig.launch();
    auto count = [&](const std::string& entry) {
        return std::count(rig.journal->entries().begin(), rig.journal->entries().end(), entry);
    };
    // With shortcuts off at launch, neither the handler nor any key is registered.
    EXPECT_EQ(count("hotKeys.installHandler"), 0);
    EXPECT_EQ(count("hotKeys.register 1"), 0);

    AppSettings& settings = rig.delegate->services().settings();
    std::size_t mark = rig.journal->entries().size();
    settings.setShortcutsEnabled(true);
    EXPECT_EQ(rig.entriesSince(mark), concat({{"hotKeys.installHandler"}, allHotKeysRegistered}));

    mark = rig.journal->entries().size();
    settings.setShortcutsEnabled(true);  // the same value: nothing
    EXPECT_TRUE(rig.entriesSince(mark).empty());

    settings.setShortcutsEnabled(false);
    // Switching off unregisters all seven keys and leaves no registration behind.
    EXPECT_EQ(count("hotKeys.unregister"), 7);
    EXPECT_TRUE(rig.hotKeyService->registrations().empty());

    mark = rig.journal->entries().size();
    settings.setShortcutsEnabled(true);
    EXPECT_EQ(rig.entriesSince(mark), allHotKeysRegistered);
    // The handler was installed once; switching on again only registers the keys.
    EXPECT_EQ(rig.hotKeyService->installCalls(), 1);
}

// --- F: menu-bar icon style ---

TEST(AppDelegatePipelines, EveryStyleAssignmentAfterLaunchRefreshesTheTrayImage) {
    DelegateRig rig;
    rig.launch();
    auto refreshes = [&] {
        return std::count(rig.journal->entries().begin(), rig.journal->entries().end(), "statusItem.refreshImage");
    };
    EXPECT_EQ(refreshes(), 0);
    rig.delegate->menuBarIconStyleStore()->setStyle(MenuBarIconStyle::generic);
    // Every assignment refreshes the tray image, including a second one with the same style.
    EXPECT_EQ(refreshes(), 1);
    rig.delegate->menuBarIconStyleStore()->setStyle(MenuBarIconStyle::generic);
    EXPECT_EQ(refreshes(), 2);

    auto store = rig.delegate->menuBarIconStyleStore();
    rig.delegate.reset();
    // With the delegate gone, the store no longer reaches the tray.
    store->setStyle(MenuBarIconStyle::branded);
    EXPECT_EQ(refreshes(), 2);
}

// --- callbacks handed out at launch ---

TEST(AppDelegateCallbacks, MediaKeysAndShortcutsReachTheirHandlersWhileTheDelegateLives) {
    DelegateRig rig;
    // The selected headphones have no hardware volume, so the volume keys act on the master gain.
    rig.defaults.setText(OutputDeviceStore::selectionKey, DemoScenario::headphonesUID);  // no hardware volume
    rig.launch();
    auto monitor = rig.delegate->mediaKeyMonitor();
    auto master = rig.delegate->masterVolumeStore();

    monitor->onVolumeDown();
    // One step down and one step up brings the gain back to 1.0.
    EXPECT_FLOAT_EQ(master->gain().value(), 1.0f - MasterVolumeStore::step);
    monitor->onVolumeUp();
    EXPECT_FLOAT_EQ(master->gain().value(), 1.0f);
    std::size_t mark = rig.journal->entries().size();
    monitor->onMute();
    // Ctrl+Alt+M, the default binding of appMute.
    EXPECT_TRUE(rig.hotKeyService->press(46, 0x1800));
    EXPECT_EQ(rig.entriesSince(mark), (Entries{"input.muteKey", "input.shortcut appMute"}));

    rig.delegate.reset();
    mark = rig.journal->entries().size();
    monitor->onMute();
    monitor->onVolumeDown();
    rig.hotKeyService->press(46, 0x1800);
    // After the delegate is released, the monitor and hot key callbacks it handed out do nothing
    // and the gain keeps its value.
    EXPECT_TRUE(rig.entriesSince(mark).empty());
    EXPECT_FLOAT_EQ(master->gain().value(), 1.0f);
}

// A second start always leads somewhere the user sees, whatever the windows
// report of themselves (one behind others or minimized still counts as shown).
TEST(AppDelegateCallbacks, ReopenShowsTheSetupTheMainWindowOrThePopoverWhateverIsVisible) {
    struct Case {
        bool setupComplete;
        std::optional<std::string> mode;
        bool hasVisibleWindows;
        Entries expected;
    };
    const std::vector<Case> cases = {
        {true, std::nullopt, false, {"mainWindow.show"}},
        {true, std::nullopt, true, {"mainWindow.show"}},
        {true, "menuBar", false, {"popover.open"}},
        {true, "menuBar", true, {"popover.open"}},
        // Unfinished, in either mode: the setup window shown at launch, where it was left.
        {false, "menuBar", false, {"activationPolicy regular", "setupWindow 1.show"}},
        {false, std::nullopt, true, {"activationPolicy regular", "setupWindow 1.show"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setupComplete ? "set up, " : "not set up, ") + c.mode.value_or("window") +
                     (c.hasVisibleWindows ? ", windows visible" : ", nothing visible"));
        DelegateRig rig;
        if (c.setupComplete) rig.defaults.setBool(AppDelegate::setupCompleteKey, true);
        if (c.mode) rig.defaults.setText(AppDelegate::displayModeKey, *c.mode);
        rig.launch();
        // Closing the setup window only hides it.
        if (rig.delegate->setupWindow()) rig.delegate->setupWindow()->close();
        const std::size_t mark = rig.journal->entries().size();
        // Reopening is always handled, whether or not windows report themselves visible.
        EXPECT_TRUE(rig.delegate->applicationShouldHandleReopen(c.hasVisibleWindows));
        EXPECT_EQ(rig.entriesSince(mark), c.expected);
    }
}

}  // namespace
}  // namespace tembrel
