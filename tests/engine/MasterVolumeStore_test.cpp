/*
 * Tests how the master volume store reads its stored gain, keeps a realtime gain cell that holds
 * zero while muted, clamps and persists gain changes, and handles media-key volume steps. Each
 * test builds the store from simulated hardware on virtual time and from a preferences object,
 * either the fixture's or a fresh one per case. makeStore first creates an output device store and
 * runs the loop until idle, so the device list is already applied when the volume store asks for a
 * target device. The cell is read through a helper, and it must match gain() except while muted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/devices/MasterVolumeStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

class MasterVolumeStoreTest : public ::testing::Test {
protected:
    test::VirtualTime vt;
    SimulatedAudioHardware sim{vt.loop};
    Preferences defaults;

    // The loop must run until idle between the two creates, because the device store applies its
    // first list on a later turn; without it the volume store would see an empty device list.
    std::shared_ptr<MasterVolumeStore> makeStore() {
        auto devices = OutputDeviceStore::create(sim, defaults, vt.loop);
        vt.runUntilIdle();
        return MasterVolumeStore::create(devices, sim, defaults);
    }

    // A relaxed load is enough here because the test reads the cell on the thread that wrote it.
    float cell(const MasterVolumeStore& store) const {
        return store.realtimeGain()->value.load(std::memory_order_relaxed);
    }
};

TEST_F(MasterVolumeStoreTest, ReadsTheStoredGainTolerantly) {
    struct Case {
        const char* name;
        std::optional<PreferenceValue> stored;
        float expected;
    };
    // Only real numbers are taken: a float or an integer reads as its value, while text and a bool
    // fall back to 1.0. A double too large for a float also falls back to 1.0, whereas 1e30 still
    // fits a float and is clamped to 1.5. A negative value is clamped to 0.
    const Case cases[] = {
        {"absent", std::nullopt, 1.0f},
        {"a float", PreferenceValue(0.8f), 0.8f},
        {"an integer", PreferenceValue(0), 0.0f},
        {"text", PreferenceValue("0.5"), 1.0f},
        {"a bool", PreferenceValue(true), 1.0f},
        {"beyond the float range", PreferenceValue(1e300), 1.0f},
        {"above 1.5", PreferenceValue(1e30), 1.5f},
        {"negative", PreferenceValue(-2.0), 0.0f},
    };
    for (const Case& c : cases) {
        Preferences prefs;
        // The key is written only when the case has a value, so the "absent" case leaves it
        // missing from the preferences.
        if (c.stored) prefs.set(MasterVolumeStore::gainKey, *c.stored);
        // The store is created with a null device store, since reading the gain needs no device.
        auto store = MasterVolumeStore::create(nullptr, sim, prefs);
        EXPECT_EQ(store->gain().value(), c.expected) << c.name;
        EXPECT_EQ(store->realtimeGain()->value.load(), c.expected) << c.name;
        EXPECT_FALSE(store->isMuted().value()) << c.name;
        EXPECT_EQ(prefs.value(MasterVolumeStore::gainKey), c.stored) << c.name << ": reading writes nothing back";
    }
    Preferences prefs;
    // setReal refuses a NaN and returns false, so no case can place a NaN in the preferences for
    // the store to read.
    EXPECT_FALSE(prefs.setReal(MasterVolumeStore::gainKey, std::nan(""))) << "a NaN never reaches the store";
}

TEST_F(MasterVolumeStoreTest, TheCellHoldsZeroWhileMutedAndTheGainOtherwise) {
    auto store = makeStore();
    store->assignGain(0.8f);
    EXPECT_EQ(cell(*store), 0.8f);
    EXPECT_FALSE(defaults.contains(MasterVolumeStore::gainKey)) << "a plain assignment stores nothing";

    // Muting forces the cell to 0 while gain() keeps the assigned value, so the next assignment
    // only changes gain().
    store->setIsMuted(true);
    EXPECT_EQ(cell(*store), 0.0f);
    store->assignGain(1.2f);
    EXPECT_EQ(cell(*store), 0.0f) << "still muted";
    EXPECT_EQ(store->gain().value(), 1.2f);

    store->setGain(0.8f);
    EXPECT_FALSE(store->isMuted().value());
    EXPECT_EQ(cell(*store), 0.8f);
    EXPECT_FALSE(defaults.contains("Tembrel.isMuted"));
}

TEST_F(MasterVolumeStoreTest, SetGainLimitsUnmutesAndStores) {
    struct Case {
        float input;
        float expected;
    };
    const Case cases[] = {
        {2.0f, 1.5f}, {-0.3f, 0.0f}, {0.7f, 0.7f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 1.5f}, {-0.0f, 0.0f},
    };
    auto store = makeStore();
    for (const Case& c : cases) {
        // The store is muted before each case so that every setGain call shows its unmuting
        // effect.
        store->setIsMuted(true);
        store->setGain(c.input);
        EXPECT_EQ(store->gain().value(), c.expected) << c.input;
        EXPECT_FALSE(std::signbit(store->gain().value())) << c.input << ": never -0";
        EXPECT_FALSE(store->isMuted().value()) << c.input;
        EXPECT_EQ(cell(*store), c.expected) << c.input;
        EXPECT_EQ(defaults.floatForKey(MasterVolumeStore::gainKey), c.expected) << c.input;
    }
}

TEST_F(MasterVolumeStoreTest, MediaKeysStepTheSoftwareGainOnlyWithoutASettableHardwareVolume) {
    struct Case {
        const char* name;
        bool noDevice;
        std::vector<SimVolumeControl> controls;
        std::optional<SimCall> failingCall;  // its first call fails
        bool hardware;
    };
    // A hardware volume counts only when it is settable on element 0, 1 or 2; element 3 is never
    // consulted. A failing has-property or is-settable call on element 0 drops that element, and
    // the search moves on to later elements.
    const Case cases[] = {
        {"no target device", true, {}, std::nullopt, false},
        {"no volume control", false, {}, std::nullopt, false},
        {"settable on element 0", false, {{0, true, 1.0f}}, std::nullopt, true},
        {"settable on element 1 only", false, {{1, true, 1.0f}}, std::nullopt, true},
        {"settable on element 2 only", false, {{2, true, 1.0f}}, std::nullopt, true},
        {"settable on element 3 only", false, {{3, true, 1.0f}}, std::nullopt, false},
        {"not settable on 0, 1 and 2", false, {{0, false, 1.0f}, {1, false, 1.0f}, {2, false, 1.0f}}, std::nullopt,
         false},
        {"has-property fails on 0, settable on 1", false, {{0, true, 1.0f}, {1, true, 1.0f}}, SimCall::hasProperty,
         true},
        {"has-property fails on 0, nothing else", false, {{0, true, 1.0f}}, SimCall::hasProperty, false},
        {"is-settable fails on 0, nothing else", false, {{0, true, 1.0f}}, SimCall::isPropertySettable, false},
        {"is-settable fails on 0, settable on 2", false, {{0, true, 1.0f}, {2, true, 1.0f}},
         SimCall::isPropertySettable, true},
    };
    for (const Case& c : cases) {
        for (bool up : {true, false}) {
            test::VirtualTime vt2;
            SimulatedAudioHardware sim2(vt2.loop);
            Preferences prefs;
            // With the stored gain at 1.0, a software step moves it by 1/16, to 1.0625 up or
            // 0.9375 down.
            prefs.setFloat(MasterVolumeStore::gainKey, 1.0f);
            if (!c.noDevice) {
                SimDeviceSpec spec;
                spec.uid = "spk";
                spec.name = "Speakers";
                spec.volumeControls = c.controls;
                sim2.addDevice(spec);
            }
            auto devices = OutputDeviceStore::create(sim2, prefs, vt2.loop);
            vt2.runUntilIdle();
            auto store = MasterVolumeStore::create(devices, sim2, prefs);
            // The store starts muted, so the test can see whether the key press unmutes it.
            store->setIsMuted(true);

            // failNext affects only the next call of that kind, which here is the first probe on
            // element 0.
            if (c.failingCall) sim2.failNext(*c.failingCall, kAudioUnspecifiedError);
            up ? store->volumeUp() : store->volumeDown();

            const std::string what = std::string(c.name) + (up ? ", up" : ", down");
            // When a hardware volume takes the key, the software gain stays at 1.0 and the store
            // stays muted. When the software gain takes the key, the gain steps and the store
            // unmutes. Either way the gain in the preferences equals the expected value.
            const float expected = c.hardware ? 1.0f : (up ? 1.0625f : 0.9375f);
            EXPECT_EQ(store->gain().value(), expected) << what;
            EXPECT_EQ(store->isMuted().value(), c.hardware) << what << ": the key unmutes only when it acts";
            EXPECT_EQ(prefs.floatForKey(MasterVolumeStore::gainKey), expected) << what;
            // This is asserted only when no failure was injected, because the injected failure
            // covered just the one probe made during the key press.
            if (!c.failingCall) {
                EXPECT_EQ(store->hasHardwareVolume(), c.hardware) << what;
            }
        }
    }
}

TEST_F(MasterVolumeStoreTest, MediaKeyStepsStopAtTheLimits) {
    struct Case {
        float from;
        bool up;
        float expected;
    };
    // Steps are 0.0625 and are clamped at the ends: 1.45 + 0.0625 = 1.5125 becomes 1.5, and 0.03 -
    // 0.0625 becomes 0.0. An untouched step from 0.5 gives 0.5625.
    const Case cases[] = {
        {1.45f, true, 1.5f}, {1.5f, true, 1.5f}, {0.03f, false, 0.0f}, {0.0f, false, 0.0f}, {0.5f, true, 0.5625f},
    };
    auto store = makeStore();  // no devices: the software volume takes every key
    for (const Case& c : cases) {
        store->assignGain(c.from);
        c.up ? store->volumeUp() : store->volumeDown();
        EXPECT_EQ(store->gain().value(), c.expected) << c.from << (c.up ? " up" : " down");
        EXPECT_EQ(cell(*store), c.expected);
        EXPECT_EQ(defaults.floatForKey(MasterVolumeStore::gainKey), c.expected);
    }
}

}  // namespace
}  // namespace tembrel
