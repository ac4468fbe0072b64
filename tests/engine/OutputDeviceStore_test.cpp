/*
 * Tests the output device store against simulated hardware: which devices it lists and in what
 * order, nicknames, keeping or reverting the stored selection, automatic switches to Bluetooth
 * devices or to a reconnected pinned device, and resolving the target device. It also covers
 * writing the system default output and system-sound output, with one delayed check, and how
 * listeners and the refresh timer start, stop and release the store. The fixture wraps the
 * simulated hardware in a recording layer, so every property write made through the store is
 * captured. Device lists are applied on a later loop turn, so the helpers run virtual time until
 * idle after creating or refreshing.
 */
#include <gtest/gtest.h>

#include "engine/devices/OutputDeviceStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/core/Log.h"
#include "support/RecordingAudioHardware.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

using Strings = std::vector<std::string>;

// Only the uid, name and transport are set here; every other field keeps the SimDeviceSpec
// default, which the tests treat as a listable output device.
SimDeviceSpec outputSpec(std::string uid, std::string name, std::uint32_t transport = kTransportBuiltIn) {
    SimDeviceSpec spec;
    spec.uid = std::move(uid);
    spec.name = std::move(name);
    spec.transportType = transport;
    return spec;
}

SimDeviceSpec bluetoothSpec(std::string uid, std::string name) {
    return outputSpec(std::move(uid), std::move(name), kTransportBluetooth);
}

// Simulated hardware on virtual time (every write recorded), in-memory
// preferences and a captured log.
class OutputDeviceStoreTest : public ::testing::Test {
protected:
    // The members are initialized in declaration order, so the time source exists before the
    // simulated hardware and the hardware before the recorder that wraps it.
    test::VirtualTime vt;
    SimulatedAudioHardware sim{vt.loop};
    // The store talks to the recorder, which forwards to the simulated hardware and appends each
    // write, with its status, to hw.writes.
    test::RecordingAudioHardware hw{sim};
    Preferences defaults;
    // Collects the log lines the store writes while the fixture is alive; several tests assert
    // that it stays empty.
    CapturingLogSink log;

    std::shared_ptr<OutputDeviceStore> makeStore() {
        auto store = OutputDeviceStore::create(hw, defaults, vt.loop);
        vt.runUntilIdle();
        return store;
    }

    // A refresh is queued as well, so the new list is only visible after the loop has run.
    void refresh(OutputDeviceStore& store) {
        store.refreshDevices(false);
        vt.runUntilIdle();
    }

    static Strings uids(const OutputDeviceStore& store) {
        Strings out;
        for (const OutputDevice& d : store.availableDevices().value()) out.push_back(d.uid);
        return out;
    }

    std::optional<std::string> storedSelection() const {
        return defaults.textValue(OutputDeviceStore::selectionKey);
    }
};

// --- the device list ---

TEST_F(OutputDeviceStoreTest, ListsOnlyNamedOutputDevicesThatAreNotOurOwn) {
    // The expected list shows what is dropped: a device with no output buffers, one whose buffers
    // have zero channels, and devices whose UID, name or stream configuration cannot be read. A
    // device with channels only in its second buffer is kept. A failed transport read keeps the
    // device but marks it as not Bluetooth.
    SimDeviceSpec mic = outputSpec("mic", "Microphone");
    mic.outputBuffers = {};
    mic.inputChannels = 1;
    SimDeviceSpec silentBuffers = outputSpec("zero", "Zero channels");
    silentBuffers.outputBuffers = {0, 0};
    SimDeviceSpec secondBuffer = outputSpec("second", "Second buffer");
    secondBuffer.outputBuffers = {0, 2};

    sim.addDevice(outputSpec("spk", "Speakers"));
    sim.addDevice(mic);
    sim.addDevice(silentBuffers);
    sim.addDevice(secondBuffer);
    sim.addDevice(outputSpec("agg", "Tembrel \u2013 Music"));
    sim.addDevice(outputSpec("hyphen", "Tembrel - Lookalike"));
    const AudioObjectID noUID = sim.addDevice(outputSpec("nouid", "No UID"));
    const AudioObjectID noName = sim.addDevice(outputSpec("noname", "No name"));
    const AudioObjectID noLayout = sim.addDevice(outputSpec("nolayout", "No layout"));
    const AudioObjectID noTransport = sim.addDevice(bluetoothSpec("notran", "Headphones"));
    sim.addDevice(bluetoothSpec("bt", "Buds"));
    sim.addDevice(outputSpec("ble", "Hearing aid", kTransportBluetoothLE));
    // Each failure is scoped to one device ID, so the other devices read normally.
    sim.failProperty(kDeviceUIDProperty, kAudioUnspecifiedError, noUID);
    sim.failProperty(kNameProperty, kAudioUnspecifiedError, noName);
    sim.failProperty(kStreamConfigurationProperty, kAudioUnspecifiedError, noLayout);
    sim.failProperty(kTransportTypeProperty, kAudioUnspecifiedError, noTransport);

    auto store = makeStore();

    struct Expected {
        std::string uid;
        bool isBluetooth;
    };
    // The order is by name: Buds, Headphones, Hearing aid, Second buffer, Speakers, Tembrel -
    // Lookalike.
    const std::vector<Expected> expected = {
        {"bt", true}, {"notran", false}, {"ble", true}, {"second", false}, {"spk", false}, {"hyphen", false},
    };
    const auto& devices = store->availableDevices().value();
    ASSERT_EQ(devices.size(), expected.size()) << ::testing::PrintToString(uids(*store));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(devices[i].uid, expected[i].uid) << i;
        EXPECT_EQ(devices[i].isBluetooth, expected[i].isBluetooth) << expected[i].uid;
        EXPECT_EQ(devices[i].name, devices[i].systemName) << "no nickname";
    }
}

// The sort ignores case and is stable: the three "same" names keep the order in which they were
// added.
TEST_F(OutputDeviceStoreTest, SortsByNameIgnoringCaseAndKeepsTheSystemOrderForEqualNames) {
    sim.addDevice(outputSpec("beta", "Beta"));
    sim.addDevice(outputSpec("same-1", "same"));
    sim.addDevice(outputSpec("alpha", "alpha"));
    sim.addDevice(outputSpec("same-2", "Same"));
    sim.addDevice(outputSpec("same-3", "SAME"));
    auto store = makeStore();
    EXPECT_EQ(uids(*store), (Strings{"alpha", "beta", "same-1", "same-2", "same-3"}));
}

TEST_F(OutputDeviceStoreTest, AppliesTheListOnALaterTurnAndKeepsTheStoreAliveUntilThen) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));
    auto store = OutputDeviceStore::create(hw, defaults, vt.loop);
    // Right after create the list is still empty, because the enumeration is applied on a later
    // turn.
    EXPECT_TRUE(store->availableDevices().value().empty());

    std::vector<std::vector<OutputDevice>> seen;
    // The sink receives the current value on subscription, so seen[0] is the empty list and
    // seen[1] the applied one.
    Cancellable subscription = store->availableDevices().sink([&](const auto& list) { seen.push_back(list); });
    // Dropping the test's only reference shows that the queued work keeps the store alive long
    // enough to apply the list.
    store.reset();
    vt.runUntilIdle();
    ASSERT_EQ(seen.size(), 2u) << "the queued work applied the list although nobody else held the store";
    EXPECT_EQ(seen[1], (std::vector<OutputDevice>{{spk, "spk", "Speakers", "Speakers", false}}));
}

TEST_F(OutputDeviceStoreTest, AFailedDeviceListReadKeepsThePreviousList) {
    sim.addDevice(outputSpec("spk", "Speakers"));
    auto store = makeStore();
    sim.addDevice(outputSpec("usb", "USB"));
    // A failure in either the size read or the data read of the device list keeps the old list.
    // The next clean refresh then picks up the USB device.
    for (SimCall call : {SimCall::getPropertyDataSize, SimCall::getPropertyData}) {
        sim.failNext(call, kAudioUnspecifiedError);
        refresh(*store);
        EXPECT_EQ(uids(*store), (Strings{"spk"}));
    }
    refresh(*store);
    EXPECT_EQ(uids(*store), (Strings{"spk", "usb"}));
}

// --- the selection when its device is missing ---

TEST_F(OutputDeviceStoreTest, AStoredSelectionWhoseDeviceIsAbsentRevertsOnTheFirstList) {
    struct Case {
        const char* name;
        std::optional<std::string> pinned;
        std::optional<std::string> expected;
        Strings logLines;
    };
    // When the stored selection "gone" is absent from the first list, it reverts to the pinned
    // default if that device is listed, and otherwise to Auto, shown as nullopt. The revert is
    // written back and logged, and the missing count ends at 0.
    const Case cases[] = {
        {"no pinned device", std::nullopt, std::nullopt, {"Tembrel: reverting output device to Auto"}},
        {"pinned device present", "usb", "usb", {"Tembrel: reverting output device to usb"}},
        {"pinned device absent", "gone-too", std::nullopt, {"Tembrel: reverting output device to Auto"}},
    };
    for (const Case& c : cases) {
        test::VirtualTime vt2;
        SimulatedAudioHardware sim2(vt2.loop);
        Preferences prefs;
        CapturingLogSink lines;
        sim2.addDevice(outputSpec("spk", "Speakers"));
        sim2.addDevice(outputSpec("usb", "USB"));
        prefs.setText(OutputDeviceStore::selectionKey, "gone");
        if (c.pinned) prefs.setText(OutputDeviceStore::defaultKey, *c.pinned);

        auto store = OutputDeviceStore::create(sim2, prefs, vt2.loop);
        // Before the loop runs, the selection is exactly what was read from preferences at
        // creation.
        EXPECT_EQ(store->selectedDeviceUID().value(), "gone") << c.name << ": read at creation";
        vt2.runUntilIdle();
        EXPECT_EQ(store->selectedDeviceUID().value(), c.expected) << c.name;
        EXPECT_EQ(prefs.textValue(OutputDeviceStore::selectionKey), c.expected) << c.name;
        EXPECT_EQ(lines.lines(), c.logLines) << c.name;
        EXPECT_EQ(store->selectedDeviceMissingCount(), 0) << c.name;
    }
}

TEST_F(OutputDeviceStoreTest, AStoredSelectionThatIsPresentIsKeptWithoutWritingAnything) {
    sim.addDevice(outputSpec("usb", "USB"));
    // An integer stored under the pinned-default key reads as its decimal text.
    defaults.setInteger(OutputDeviceStore::defaultKey, 42);  // a number reads as its text
    defaults.setText(OutputDeviceStore::selectionKey, "usb");
    auto store = makeStore();
    EXPECT_EQ(store->selectedDeviceUID().value(), "usb");
    EXPECT_EQ(store->defaultDeviceUID().value(), "42");
    EXPECT_EQ(defaults.integerValue(OutputDeviceStore::defaultKey), 42) << "initial values are not written back";
    EXPECT_TRUE(log.lines().empty());
}

// The first list that lacks the selected device only bumps the missing count to 1. A list that has
// the device again resets the count. Two missing lists in a row revert the selection to Auto,
// clear it in preferences and log the revert.
TEST_F(OutputDeviceStoreTest, ALaterMissingSelectionRevertsAtTheSecondConsecutiveList) {
    sim.addDevice(outputSpec("spk", "Speakers"));
    SimDeviceSpec usbSpec = outputSpec("usb", "USB");
    AudioObjectID usb = sim.addDevice(usbSpec);
    auto store = makeStore();
    store->setSelectedDeviceUID("usb");

    sim.removeDevice(usb);
    refresh(*store);
    EXPECT_EQ(store->selectedDeviceUID().value(), "usb") << "one missing list is tolerated";
    EXPECT_EQ(store->selectedDeviceMissingCount(), 1);

    usb = sim.addDevice(usbSpec);
    refresh(*store);
    EXPECT_EQ(store->selectedDeviceMissingCount(), 0) << "present again: the count starts over";

    sim.removeDevice(usb);
    refresh(*store);
    EXPECT_EQ(store->selectedDeviceUID().value(), "usb");
    EXPECT_TRUE(log.lines().empty());
    refresh(*store);
    EXPECT_EQ(store->selectedDeviceUID().value(), std::nullopt);
    EXPECT_EQ(storedSelection(), std::nullopt);
    EXPECT_EQ(store->selectedDeviceMissingCount(), 0);
    EXPECT_EQ(log.lines(), (Strings{"Tembrel: reverting output device to Auto"}));
}

TEST_F(OutputDeviceStoreTest, RevertDoesNothingWhenTheSelectionIsAlreadyTheFallback) {
    sim.addDevice(outputSpec("usb", "USB"));
    auto store = makeStore();
    int published = 0;
    // dropFirst skips the value that the sink receives on subscription, so only later publications
    // are counted.
    Cancellable sub = store->selectedDeviceUID().publisher().dropFirst().sink([&](const auto&) { ++published; });
    store->revertSelectionToDefault();  // both absent
    store->setDefaultDeviceUID("usb");
    store->setSelectedDeviceUID("usb");
    // The count is reset because the two setters just above published changes.
    published = 0;
    store->revertSelectionToDefault();  // selection is the pinned device
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(log.lines().empty());
}

// --- automatic selections ---

TEST_F(OutputDeviceStoreTest, SwitchesToANewlyConnectedBluetoothDevice) {
    struct Case {
        const char* name;
        Strings atStart;        // Bluetooth devices present at start
        Strings connected;      // Bluetooth devices connected afterwards, in this order
        bool emptyListBetween;  // a refresh that lists nothing comes in between
        bool autoSwitch;
        std::optional<std::string> expected;
    };
    // A Bluetooth device counts as new when it was not in the previous list, and no switch happens
    // on the first list. With two new devices, the first by case-insensitive sorted name wins, so
    // "Alpha" beats "zeta". After an empty list, an already known device is new again. A false
    // autoSwitchKey turns the switch off.
    const Case cases[] = {
        {"connected while running", {}, {"Buds"}, false, true, "Buds"},
        {"present at start", {"Buds"}, {}, false, true, std::nullopt},
        {"two new: first by sorted name", {}, {"zeta", "Alpha"}, false, true, "Alpha"},
        {"after an empty list, a known one counts as new", {"Buds"}, {}, true, true, "Buds"},
        {"switch off", {}, {"Buds"}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        test::VirtualTime vt2;
        SimulatedAudioHardware sim2(vt2.loop);
        Preferences prefs;
        if (!c.autoSwitch) prefs.setBool(OutputDeviceStore::autoSwitchKey, false);
        sim2.addDevice(outputSpec("spk", "Speakers"));
        for (const auto& name : c.atStart) sim2.addDevice(bluetoothSpec(name, name));
        auto store = OutputDeviceStore::create(sim2, prefs, vt2.loop);
        vt2.runUntilIdle();
        EXPECT_EQ(store->selectedDeviceUID().value(), std::nullopt) << c.name << ": never on the first list";

        if (c.emptyListBetween) {
            // Failing the stream configuration on every device empties the list, since devices
            // without a readable layout are dropped.
            sim2.failProperty(kStreamConfigurationProperty, kAudioUnspecifiedError);
            store->refreshDevices(false);
            vt2.runUntilIdle();
            EXPECT_TRUE(store->availableDevices().value().empty()) << c.name;
            sim2.clearPropertyFailure(kStreamConfigurationProperty);
        }
        for (const auto& name : c.connected) sim2.addDevice(bluetoothSpec(name, name));
        store->refreshDevices(false);
        vt2.runUntilIdle();
        EXPECT_EQ(store->selectedDeviceUID().value(), c.expected) << c.name;
        // An automatic switch is persisted like a user selection.
        EXPECT_EQ(prefs.textValue(OutputDeviceStore::selectionKey), c.expected) << c.name;
    }
}

TEST_F(OutputDeviceStoreTest, BluetoothSwitchPublishesEvenWhenAlreadySelected) {
    sim.addDevice(outputSpec("spk", "Speakers"));
    auto store = makeStore();
    store->setSelectedDeviceUID("buds");  // chosen before it connected
    Strings seen;
    Cancellable sub = store->selectedDeviceUID().publisher().dropFirst().sink(
        [&](const auto& uid) { seen.push_back(uid.value_or("<none>")); });
    sim.addDevice(bluetoothSpec("buds", "Buds"));
    refresh(*store);
    EXPECT_EQ(seen, (Strings{"buds"}));
}

TEST_F(OutputDeviceStoreTest, APinnedDeviceThatReconnectsBecomesTheSelectionWhileFollowingTheSystem) {
    struct Case {
        const char* name;
        bool pinnedAtStart;
        std::optional<std::string> selected;
        std::optional<std::string> expected;
    };
    // A pinned device that appears in a new list becomes the selection only while the store
    // follows the system, that is, while the selection is nullopt. A device that was already
    // listed does not trigger this, and another explicit selection is kept.
    const Case cases[] = {
        {"reconnects while following the system", false, std::nullopt, "usb"},
        {"already listed", true, std::nullopt, std::nullopt},
        {"reconnects while another device is selected", false, "spk", "spk"},
    };
    for (const Case& c : cases) {
        test::VirtualTime vt2;
        SimulatedAudioHardware sim2(vt2.loop);
        Preferences prefs;
        prefs.setText(OutputDeviceStore::defaultKey, "usb");
        sim2.addDevice(outputSpec("spk", "Speakers"));
        if (c.pinnedAtStart) sim2.addDevice(outputSpec("usb", "USB"));
        auto store = OutputDeviceStore::create(sim2, prefs, vt2.loop);
        vt2.runUntilIdle();
        store->setSelectedDeviceUID(c.selected);
        if (!c.pinnedAtStart) sim2.addDevice(outputSpec("usb", "USB"));
        store->refreshDevices(false);
        vt2.runUntilIdle();
        EXPECT_EQ(store->selectedDeviceUID().value(), c.expected) << c.name;
        EXPECT_EQ(prefs.textValue(OutputDeviceStore::selectionKey), c.expected) << c.name;
    }
}

// --- queries ---

TEST_F(OutputDeviceStoreTest, TargetDeviceFallsBackFromSelectionToPinnedToSystemDefault) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));  // the system default
    const AudioObjectID usb = sim.addDevice(outputSpec("usb", "USB"));
    const AudioObjectID dac = sim.addDevice(outputSpec("dac", "DAC"));
    auto store = makeStore();

    struct Case {
        const char* name;
        std::optional<std::string> selected;
        std::optional<std::string> pinned;
        bool defaultReadFails;
        std::optional<AudioObjectID> expected;
    };
    // With a selection set, the order is the selection, then the pinned device, then the system
    // default. While following the system, the system default comes first and the pinned device is
    // used only when the default read fails. When nothing resolves, the result is nullopt.
    const Case cases[] = {
        {"selected resolves", "usb", "dac", false, usb},
        {"selected gone, pinned resolves", "gone", "dac", false, dac},
        {"selected gone, pinned gone", "gone", "gone-too", false, spk},
        {"selected gone, no pinned", "gone", std::nullopt, false, spk},
        {"selected gone, no pinned, default read fails", "gone", std::nullopt, true, std::nullopt},
        {"following, system default", std::nullopt, "dac", false, spk},
        {"following, default read fails, pinned", std::nullopt, "dac", true, dac},
        {"following, default read fails, pinned gone", std::nullopt, "gone", true, std::nullopt},
        {"following, default read fails, no pinned", std::nullopt, std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        store->setSelectedDeviceUID(c.selected);
        store->setDefaultDeviceUID(c.pinned);
        if (c.defaultReadFails) sim.failProperty(kDefaultOutputDeviceProperty, kAudioUnspecifiedError);
        EXPECT_EQ(store->targetDeviceID(), c.expected) << c.name;
        sim.clearFailures();
    }
}

TEST_F(OutputDeviceStoreTest, WithNoDeviceAtAllThereIsNoTarget) {
    auto store = makeStore();
    // With no devices, the system default reads as object 0, which the store treats as no device.
    EXPECT_EQ(store->targetDeviceID(), std::nullopt) << "a system default of object 0 names no device";
    store->setSelectedDeviceUID("gone");
    EXPECT_EQ(store->targetDeviceID(), std::nullopt);
}

TEST_F(OutputDeviceStoreTest, TranslatesBetweenUIDsAndDeviceIDs) {
    const AudioObjectID usb = sim.addDevice(outputSpec("usb", "USB"));
    auto store = makeStore();
    EXPECT_EQ(store->deviceID("usb"), usb);
    EXPECT_EQ(store->deviceID("gone"), std::nullopt);
    EXPECT_EQ(store->deviceUID(usb), "usb");
    EXPECT_EQ(store->deviceUID(9999), std::nullopt);
    // deviceID depends on the UID translation property and fails with it. isDeviceAvailable still
    // returns true, so it checks the listed UIDs instead, and it compares them exactly, with case.
    sim.failProperty(kTranslateUIDToDeviceProperty, kAudioUnspecifiedError);
    EXPECT_EQ(store->deviceID("usb"), std::nullopt);
    EXPECT_TRUE(store->isDeviceAvailable("usb"));
    EXPECT_FALSE(store->isDeviceAvailable("USB")) << "UIDs compare exactly";
}

TEST_F(OutputDeviceStoreTest, TogglesThePinOnTheSelectedOrTheSystemDefaultDevice) {
    sim.addDevice(outputSpec("spk", "Speakers"));  // the system default
    sim.addDevice(outputSpec("usb", "USB"));
    auto store = makeStore();

    // The pin applies to the target: the selection if there is one, otherwise the system default
    // device. Toggling writes the pin to preferences or removes it.
    EXPECT_FALSE(store->isTargetPinnedAsDefault());
    store->togglePinnedDefault();
    EXPECT_EQ(store->defaultDeviceUID().value(), "spk") << "following the system pins the system default";
    EXPECT_TRUE(store->isTargetPinnedAsDefault());

    store->setSelectedDeviceUID("usb");
    EXPECT_FALSE(store->isTargetPinnedAsDefault());
    store->togglePinnedDefault();
    EXPECT_EQ(store->defaultDeviceUID().value(), "usb");
    EXPECT_EQ(defaults.textValue(OutputDeviceStore::defaultKey), "usb");
    store->togglePinnedDefault();
    EXPECT_EQ(store->defaultDeviceUID().value(), std::nullopt);
    EXPECT_FALSE(defaults.contains(OutputDeviceStore::defaultKey));

    store->setSelectedDeviceUID(std::nullopt);
    // With no selection and an unreadable system default there is no target, so the toggle leaves
    // the pin unset.
    sim.failProperty(kDefaultOutputDeviceProperty, kAudioUnspecifiedError);
    store->togglePinnedDefault();
    EXPECT_EQ(store->defaultDeviceUID().value(), std::nullopt) << "no target device: nothing to pin";
}

// --- nicknames ---

TEST_F(OutputDeviceStoreTest, NicknamesAreTrimmedStoredAndRemovedWhenBlank) {
    sim.addDevice(outputSpec("d", "Delta"));
    sim.addDevice(outputSpec("m", "Monitor"));
    auto store = makeStore();
    EXPECT_EQ(uids(*store), (Strings{"d", "m"}));

    store->setNickname("  \tCube\n", "m");
    EXPECT_EQ(uids(*store), (Strings{"m", "d"})) << "re-sorted by the new name";
    EXPECT_EQ(store->availableDevices().value()[0].name, "Cube");
    EXPECT_EQ(store->availableDevices().value()[0].systemName, "Monitor");
    EXPECT_EQ(store->nicknames().value(), (std::map<std::string, std::string>{{"m", "Cube"}}));
    EXPECT_EQ(defaults.dictionaryValue(OutputDeviceStore::nicknamesKey),
              (PreferenceDictionary{{"m", PreferenceValue("Cube")}}));

    refresh(*store);
    EXPECT_EQ(store->availableDevices().value()[0].name, "Cube") << "a new enumeration keeps the nickname";

    for (std::optional<std::string> blank : {std::optional<std::string>(" \n "), std::optional<std::string>()}) {
        store->setNickname("Cube", "m");
        store->setNickname(blank, "m");
        EXPECT_EQ(uids(*store), (Strings{"d", "m"}));
        EXPECT_EQ(store->availableDevices().value()[1].name, "Monitor");
        EXPECT_TRUE(store->nicknames().value().empty());
        EXPECT_EQ(defaults.dictionaryValue(OutputDeviceStore::nicknamesKey), PreferenceDictionary{});
    }
}

TEST_F(OutputDeviceStoreTest, AStoredNicknameDictionaryIsUsedOnlyWhenEveryValueIsText) {
    struct Case {
        const char* name;
        PreferenceValue stored;
        std::string expectedName;
    };
    const Case cases[] = {
        {"all text", PreferenceDictionary{{"m", "Desk"}, {"x", "Other"}}, "Desk"},
        {"one value a number", PreferenceDictionary{{"m", "Desk"}, {"x", 3}}, "Monitor"},
        {"not a dictionary", PreferenceValue("Desk"), "Monitor"},
    };
    for (const Case& c : cases) {
        test::VirtualTime vt2;
        SimulatedAudioHardware sim2(vt2.loop);
        Preferences prefs;
        prefs.set(OutputDeviceStore::nicknamesKey, c.stored);
        sim2.addDevice(outputSpec("m", "Monitor"));
        auto store = OutputDeviceStore::create(sim2, prefs, vt2.loop);
        vt2.runUntilIdle();
        EXPECT_EQ(store->availableDevices().value().at(0).name, c.expectedName) << c.name;
    }
}

// --- the system default output ---

using Write = test::RecordingAudioHardware::Write;

TEST_F(OutputDeviceStoreTest, SelectingSetsTheDefaultOutputThenTheSystemSoundOutput) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));
    const AudioObjectID usb = sim.addDevice(outputSpec("usb", "USB"));
    auto store = makeStore();
    store->setSelectedDeviceUID("usb");

    // Each apply writes the default output and then the system-sound output, both on the system
    // object, and schedules one check 0.3 s later.
    EXPECT_TRUE(store->applySelectedDeviceAsSystemDefault());
    EXPECT_EQ(hw.writes, (std::vector<Write>{{kSystemObject, kDefaultOutputDeviceProperty, usb, kAudioOK},
                                             {kSystemObject, kDefaultSystemOutputDeviceProperty, usb, kAudioOK}}));
    EXPECT_EQ(sim.defaultOutputDevice(), usb);
    EXPECT_EQ(sim.defaultSystemOutputDevice(), usb);

    // The system-sound output took the change: the check finds nothing to do.
    hw.writes.clear();
    // The check finds the system-sound output still on the selected device and writes nothing.
    vt.advance(1.0);
    EXPECT_TRUE(hw.writes.empty());

    // Again, but the system-sound output moves away before the check.
    EXPECT_TRUE(store->applySelectedDeviceAsSystemDefault());
    hw.writes.clear();
    sim.userSetDefaultSystemOutput(spk);
    // At 0.29 s the check has not run yet. By 0.31 s it has seen the moved system-sound output and
    // written both properties again.
    vt.advance(0.29);
    EXPECT_TRUE(hw.writes.empty());
    vt.advance(0.02);
    EXPECT_EQ(hw.writes, (std::vector<Write>{{kSystemObject, kDefaultOutputDeviceProperty, usb, kAudioOK},
                                             {kSystemObject, kDefaultSystemOutputDeviceProperty, usb, kAudioOK}}));
    sim.userSetDefaultSystemOutput(spk);
    vt.advance(5.0);
    // The check runs only once: a second move of the system-sound output after it is left alone.
    EXPECT_EQ(hw.writes.size(), 2u) << "checked once only";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(OutputDeviceStoreTest, FailedSettingsAreLoggedWithTheirStatusAndRetriedOnceByTheCheck) {
    sim.addDevice(outputSpec("spk", "Speakers"));
    const AudioObjectID usb = sim.addDevice(outputSpec("usb", "USB"));
    auto store = makeStore();
    store->setSelectedDeviceUID("usb");

    // The default output fails; the system-sound output is still set.
    sim.failNext(SimCall::setPropertyData, -50);
    EXPECT_FALSE(store->applySelectedDeviceAsSystemDefault());
    EXPECT_EQ(hw.writes, (std::vector<Write>{{kSystemObject, kDefaultOutputDeviceProperty, usb, -50},
                                             {kSystemObject, kDefaultSystemOutputDeviceProperty, usb, kAudioOK}}));
    EXPECT_EQ(sim.defaultSystemOutputDevice(), usb);
    EXPECT_EQ(log.lines(), (Strings{"Tembrel: failed to set default output device, OSStatus=-50"}));
    // The check looks only at the system-sound output. Because that output already names the
    // device, nothing is retried, even though the default-output write failed.
    vt.advance(0.3);
    EXPECT_EQ(hw.writes.size(), 2u) << "the system-sound output names the device: no retry";

    // The system-sound output can be neither set nor read: the check retries both, once.
    hw.writes.clear();
    log.clear();
    // This property now fails both reads and writes on every call, so the check cannot confirm the
    // device and retries both writes once. Each failed write is logged with its status.
    sim.failProperty(kDefaultSystemOutputDeviceProperty, 561214578);
    EXPECT_FALSE(store->applySelectedDeviceAsSystemDefault());
    vt.advance(0.3);
    // The extra 2 s shows that no second retry follows: the writes total exactly two pairs.
    vt.advance(2.0);
    const std::vector<Write> pair = {{kSystemObject, kDefaultOutputDeviceProperty, usb, kAudioOK},
                                     {kSystemObject, kDefaultSystemOutputDeviceProperty, usb, 561214578}};
    std::vector<Write> twice = pair;
    twice.insert(twice.end(), pair.begin(), pair.end());
    EXPECT_EQ(hw.writes, twice);
    EXPECT_EQ(log.lines(), (Strings{"Tembrel: failed to set default SYSTEM output device, OSStatus=561214578",
                                    "Tembrel: failed to set default SYSTEM output device, OSStatus=561214578"}));
}

TEST_F(OutputDeviceStoreTest, OnlyTheCheckOfTheLastSelectionRuns) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));
    const AudioObjectID usb = sim.addDevice(outputSpec("usb", "USB"));
    const AudioObjectID dac = sim.addDevice(outputSpec("dac", "DAC"));
    auto store = makeStore();

    // Each apply replaces the pending check. The first check, due at 0.3 s, never runs, and the
    // second one runs at 0.1 + 0.3 = 0.4 s with the DAC as its device.
    store->setSelectedDeviceUID("usb");
    store->applySelectedDeviceAsSystemDefault();
    vt.advance(0.1);
    store->setSelectedDeviceUID("dac");
    store->applySelectedDeviceAsSystemDefault();
    hw.writes.clear();
    sim.userSetDefaultSystemOutput(spk);
    vt.advance(0.25);  // t = 0.35: the first check would have run at 0.3
    EXPECT_TRUE(hw.writes.empty());
    vt.advance(0.05);  // t = 0.4
    EXPECT_EQ(hw.writes, (std::vector<Write>{{kSystemObject, kDefaultOutputDeviceProperty, dac, kAudioOK},
                                             {kSystemObject, kDefaultSystemOutputDeviceProperty, dac, kAudioOK}}));
    (void)usb;
}

TEST_F(OutputDeviceStoreTest, NothingIsSetWithoutAResolvableSelection) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));
    sim.addDevice(outputSpec("usb", "USB"));
    auto store = makeStore();

    // Selecting Auto leaves the pending check in place; it then finds no selection.
    store->setSelectedDeviceUID("usb");
    store->applySelectedDeviceAsSystemDefault();
    hw.writes.clear();
    store->setSelectedDeviceUID(std::nullopt);
    EXPECT_FALSE(store->applySelectedDeviceAsSystemDefault());
    sim.userSetDefaultSystemOutput(spk);
    vt.advance(1.0);
    EXPECT_TRUE(hw.writes.empty());

    // A selection that does not resolve sets and schedules nothing.
    store->setSelectedDeviceUID("gone");
    EXPECT_FALSE(store->applySelectedDeviceAsSystemDefault());
    vt.advance(1.0);
    EXPECT_TRUE(hw.writes.empty());
    EXPECT_TRUE(log.lines().empty());
}

// --- listening ---

TEST_F(OutputDeviceStoreTest, ListenersAndTheTimerDeliverUntilStopListening) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));
    auto store = makeStore();
    const std::size_t listenersBefore = sim.liveObjects().listeners;
    int defaultChanges = 0;
    Cancellable sub = store->systemDefaultOutputChanged().sink([&] { ++defaultChanges; });

    // startListening adds two listeners, one for the device list and one for the default output.
    // The first refreshes the list and the second raises systemDefaultOutputChanged.
    store->startListening();
    EXPECT_EQ(sim.liveObjects().listeners, listenersBefore + 2);

    const AudioObjectID usb = sim.addDevice(outputSpec("usb", "USB"));
    vt.runUntilIdle();
    EXPECT_EQ(uids(*store), (Strings{"spk", "usb"})) << "the device-list listener refreshes";

    sim.userSetDefaultOutput(usb);
    vt.runUntilIdle();
    EXPECT_EQ(defaultChanges, 1);

    // stopListening removes both listeners and the refresh timer, so neither new devices nor
    // default changes reach the store during the next 30 s.
    store->stopListening();
    EXPECT_EQ(sim.liveObjects().listeners, listenersBefore);
    sim.addDevice(outputSpec("dac", "DAC"));
    sim.userSetDefaultOutput(spk);
    vt.advance(30.0);
    EXPECT_EQ(uids(*store), (Strings{"spk", "usb"})) << "no listener, no timer";
    EXPECT_EQ(defaultChanges, 1);
}

TEST_F(OutputDeviceStoreTest, StartingToListenTwiceIsUndoneByOneStop) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));
    auto store = makeStore();
    const std::size_t listenersBefore = sim.liveObjects().listeners;
    int defaultChanges = 0;
    Cancellable sub = store->systemDefaultOutputChanged().sink([&] { ++defaultChanges; });

    store->startListening();
    // A second start adds nothing: the listener count stays at +2 and one change gives one signal.
    // A single stop then undoes everything.
    store->startListening();
    EXPECT_EQ(sim.liveObjects().listeners, listenersBefore + 2);
    const AudioObjectID usb = sim.addDevice(outputSpec("usb", "USB"));
    sim.userSetDefaultOutput(usb);
    vt.runUntilIdle();
    EXPECT_EQ(defaultChanges, 1) << "one notification, one signal";

    store->stopListening();
    EXPECT_EQ(sim.liveObjects().listeners, listenersBefore);
    sim.addDevice(outputSpec("dac", "DAC"));
    sim.userSetDefaultOutput(spk);
    vt.advance(30.0);
    EXPECT_EQ(uids(*store), (Strings{"spk", "usb"})) << "no listener or timer of the first start is left";
    EXPECT_EQ(defaultChanges, 1);

    // Stopped, it can listen again.
    store->startListening();
    vt.advance(10.0);
    EXPECT_EQ(uids(*store), (Strings{"dac", "spk", "usb"}));
    store->stopListening();
}

TEST_F(OutputDeviceStoreTest, TheRefreshTimerCoversAFailedListenerAndRestsInAModalRun) {
    sim.addDevice(outputSpec("spk", "Speakers"));
    auto store = makeStore();
    // Per the comment, the first listener registration is the device-list one, so only the 10 s
    // refresh timer can notice new devices.
    sim.failNext(SimCall::addPropertyListener, kAudioUnspecifiedError);  // the device-list listener
    store->startListening();

    sim.addDevice(outputSpec("usb", "USB"));
    vt.advance(9.9);
    EXPECT_EQ(uids(*store), (Strings{"spk"}));
    vt.advance(0.1);
    EXPECT_EQ(uids(*store), (Strings{"spk", "usb"})) << "the 10 s timer";

    sim.addDevice(outputSpec("dac", "DAC"));
    {
        // The timer runs only in the default run loop mode. While the modal scope is active, even
        // 20 s passes without a refresh, and the first tick after the scope ends brings in the
        // DAC.
        RunLoopModeScope modal(vt.loop, RunLoopMode::modal);
        vt.advance(20.0);
        EXPECT_EQ(uids(*store), (Strings{"spk", "usb"})) << "default-mode timer waits in a modal run";
    }
    vt.advance(10.0);
    EXPECT_EQ(uids(*store), (Strings{"dac", "spk", "usb"}));
    store->stopListening();
}

TEST_F(OutputDeviceStoreTest, ADestroyedStoreLeavesNoListenerBehind) {
    const AudioObjectID spk = sim.addDevice(outputSpec("spk", "Speakers"));
    sim.addDevice(outputSpec("usb", "USB"));
    const std::size_t listenersBefore = sim.liveObjects().listeners;
    // A weak reference lets the test see whether anything still owns the store after the scope
    // ends.
    std::weak_ptr<OutputDeviceStore> weak;
    {
        auto store = makeStore();
        weak = store;
        store->startListening();
        store->setSelectedDeviceUID("usb");
        store->applySelectedDeviceAsSystemDefault();  // its check is pending
        sim.userSetDefaultSystemOutput(spk);          // and would set both again
        sim.addDevice(outputSpec("dac", "DAC"));      // a notification is queued for the store
    }
    // Destroying the store removes its listeners. The queued notification, the pending check and
    // the timer hold no strong reference, and when they run later they write nothing.
    EXPECT_TRUE(weak.expired()) << "neither the timer, the listeners nor the pending check hold the store";
    EXPECT_EQ(sim.liveObjects().listeners, listenersBefore);
    hw.writes.clear();
    vt.advance(30.0);  // queued deliveries, the check and the timer find no store
    EXPECT_TRUE(hw.writes.empty());
}

}  // namespace
}  // namespace tembrel
