/*
 * Checks how MediaKeyMonitor turns system-defined events into its three callbacks, how it attaches
 * to and leaves an event source, and how those callbacks drive a real MasterVolumeStore on
 * simulated hardware. Counts tallies each callback, and countingMonitor wires a monitor's
 * callbacks to a Counts. The raw cases show the decoding: subtype 8 is required, bits 16 to 31 of
 * data1 give the key (0 up, 1 down, 7 mute), bits 8 to 15 give the state, where 0x0A acts and
 * other states do nothing, and the low byte and bits above 31 are ignored.
 */
#include <gtest/gtest.h>

#include "app/input/MediaKeyMonitor.h"
#include "engine/devices/MasterVolumeStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/input/SimulatedMediaKeyEventSource.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

struct Counts {
    int up = 0;
    int down = 0;
    int mute = 0;
    // The defaulted comparison lets EXPECT_EQ check all three tallies at once.
    bool operator==(const Counts&) const = default;
};

// The callbacks capture counts by reference, so counts must outlive any event the monitor handles.
// The default source is empty, for tests that call handle directly.
std::shared_ptr<MediaKeyMonitor> countingMonitor(Counts& counts, std::shared_ptr<MediaKeyEventSource> source = {}) {
    auto monitor = std::make_shared<MediaKeyMonitor>(std::move(source));
    monitor->onVolumeUp = [&counts] { ++counts.up; };
    monitor->onVolumeDown = [&counts] { ++counts.down; };
    monitor->onMute = [&counts] { ++counts.mute; };
    return monitor;
}

TEST(MediaKeyMonitor, OnlyKeyDownsOfTheThreeKeysAct) {
    struct Case {
        const char* name;
        SystemDefinedEvent event;
        Counts expected;
    };
    const Case cases[] = {
        {"volume up down", auxControlButtonEvent(0, 0x0A, false), {1, 0, 0}},
        {"volume down down", auxControlButtonEvent(1, 0x0A, false), {0, 1, 0}},
        {"mute down", auxControlButtonEvent(7, 0x0A, false), {0, 0, 1}},
        {"repeated volume up acts", auxControlButtonEvent(0, 0x0A, true), {1, 0, 0}},
        {"volume up key-up", auxControlButtonEvent(0, 0x0B, false), {}},
        {"mute key-up", auxControlButtonEvent(7, 0x0B, false), {}},
        {"another state", auxControlButtonEvent(0, 0x0C, false), {}},
        {"another key (play)", auxControlButtonEvent(16, 0x0A, false), {}},
        {"another subtype", {7, auxControlButtonEvent(0, 0x0A, false).data1}, {}},
        {"other bits in the low byte are not looked at", {8, 0x00000AFE}, {1, 0, 0}},
        {"bits above 31 are not looked at", {8, 0x7'0001'0A00}, {0, 1, 0}},
        // A word with its sign bit set: the key code reads 0x8000, which is no key.
        {"sign bit set", {8, static_cast<std::int32_t>(0x80000A00u)}, {}},
        {"all ones", {8, -1}, {}},
    };
    // Each case gets fresh counts and a monitor that lives only for this single handle call.
    for (const Case& c : cases) {
        Counts counts;
        countingMonitor(counts)->handle(c.event);
        EXPECT_EQ(counts, c.expected) << c.name;
    }
}

// A monitor with no callbacks set must skip the empty ones rather than call them.
TEST(MediaKeyMonitor, AMissingCallbackDoesNothing) {
    MediaKeyMonitor monitor;
    monitor.handle(auxControlButtonEvent(0, 0x0A, false));
    monitor.handle(auxControlButtonEvent(7, 0x0A, false));
    SUCCEED() << "no callback set, no crash";
}

// send reports whether the source has a handler installed. It returns false before start and after
// stop. After the monitor is destroyed, the handler is still there but does nothing, since it only
// holds the monitor weakly.
TEST(MediaKeyMonitor, StartedItHearsItsSourceUntilStoppedOrGone) {
    auto source = std::make_shared<SimulatedMediaKeyEventSource>();
    Counts counts;
    auto monitor = countingMonitor(counts, source);
    EXPECT_FALSE(source->send(auxControlButtonEvent(0, 0x0A, false))) << "nothing listens before start";
    monitor->start();
    EXPECT_TRUE(monitor->isStarted());
    source->send(auxControlButtonEvent(0, 0x0A, false));
    source->send(auxControlButtonEvent(0, 0x0B, false));
    source->send(auxControlButtonEvent(7, 0x0A, false));
    EXPECT_EQ(counts, (Counts{1, 0, 1}));
    monitor->stop();
    // Stopping the monitor also stops its source.
    EXPECT_FALSE(source->isStarted());
    EXPECT_FALSE(source->send(auxControlButtonEvent(0, 0x0A, false)));

    monitor->start();
    monitor.reset();
    EXPECT_TRUE(source->send(auxControlButtonEvent(0, 0x0A, false))) << "the source still holds the handler";
    EXPECT_EQ(counts, (Counts{1, 0, 1})) << "a gone monitor does nothing";
}

// The delegate's media-key callbacks on the real master volume store.
TEST(MediaKeyMonitor, KeysStepTheSoftwareVolumeOnlyWithoutAHardwareVolume) {
    struct Case {
        const char* name;
        bool device;
        std::vector<SimVolumeControl> controls;
        float afterUp;
    };
    // A software step moves the gain from 1.0 by 1/16 to 1.0625. With a settable hardware volume
    // the gain stays at 1.0, and `software` is derived from that difference.
    const Case cases[] = {
        {"no target device", false, {}, 1.0625f},
        {"device without a volume", true, {}, 1.0625f},
        {"settable hardware volume", true, {{0, true, 1.0f}}, 1.0f},
    };
    for (const Case& c : cases) {
        test::VirtualTime vt;
        SimulatedAudioHardware hw(vt.loop);
        Preferences defaults;
        if (c.device) {
            SimDeviceSpec spec;
            spec.uid = "spk";
            spec.name = "Speakers";
            spec.volumeControls = c.controls;
            hw.addDevice(spec);
        }
        auto devices = OutputDeviceStore::create(hw, defaults, vt.loop);
        // Runs the work the device store queued on the virtual loop before the master store is
        // created from it.
        vt.runUntilIdle();
        auto store = MasterVolumeStore::create(devices, hw, defaults);
        // Starts muted, so the test can see whether the first step unmutes.
        store->setIsMuted(true);

        auto source = std::make_shared<SimulatedMediaKeyEventSource>();
        auto monitor = std::make_shared<MediaKeyMonitor>(source);
        // The callbacks capture the store weakly, so the monitor does not keep it alive and does
        // nothing once it is gone.
        const std::weak_ptr<MasterVolumeStore> weak = store;
        monitor->onVolumeUp = [weak] {
            if (auto s = weak.lock()) s->volumeUp();
        };
        monitor->onVolumeDown = [weak] {
            if (auto s = weak.lock()) s->volumeDown();
        };
        monitor->onMute = [weak] {
            // Mute toggles the software mute only when no hardware volume exists, which is the
            // rule the last check relies on.
            if (auto s = weak.lock(); s && !s->hasHardwareVolume()) s->setIsMuted(!s->isMuted().value());
        };
        monitor->start();

        const bool software = c.afterUp != 1.0f;
        source->send(auxControlButtonEvent(0, 0x0A, false));
        EXPECT_EQ(store->gain().value(), c.afterUp) << c.name;
        EXPECT_EQ(store->isMuted().value(), !software) << c.name << ": a step unmutes";
        source->send(auxControlButtonEvent(0, 0x0B, false));
        EXPECT_EQ(store->gain().value(), c.afterUp) << c.name << ": key-up ignored";
        // A repeated volume-down key still acts, bringing the software gain back from 1.0625 to
        // 1.0; with hardware volume the gain was 1.0 all along.
        source->send(auxControlButtonEvent(1, 0x0A, true));
        EXPECT_EQ(store->gain().value(), 1.0f) << c.name << ": a repeated down acts";
        const bool mutedBefore = store->isMuted().value();
        source->send(auxControlButtonEvent(7, 0x0A, false));
        EXPECT_EQ(store->isMuted().value(), software ? !mutedBefore : mutedBefore) << c.name;
    }
}

}  // namespace
}  // namespace tembrel
