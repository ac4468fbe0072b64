/*
 * Tests how a media key event word is built and two media key sources. auxControlButtonEvent packs
 * the key, its state and a repeat bit into data1 with subtype 8. The unavailable source refuses to
 * start and logs its reason only once, and the simulated source delivers only between start and
 * stop.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/SimulatedMediaKeyEventSource.h"
#include "platform/input/UnavailableMediaKeyEventSource.h"

namespace tembrel {
namespace {

TEST(MediaKeyEventSources, TheEventWordCarriesKeyStateAndRepeat) {
    struct Case {
        std::uint32_t key;
        std::uint32_t state;
        bool repeat;
        std::int64_t data1;
    };
    // The word packs key << 16 | state << 8 | repeat: key 7, state 0x0A, repeat true gives
    // 0x00070A01.
    const Case cases[] = {
        {0, 0x0A, false, 0x00000A00}, {1, 0x0B, false, 0x00010B00}, {7, 0x0A, true, 0x00070A01},
        {0xFFFF, 0x0A, false, 0xFFFF0A00},  // stays a positive word
    };
    for (const Case& c : cases) {
        const SystemDefinedEvent event = auxControlButtonEvent(c.key, c.state, c.repeat);
        // Every event built this way has subtype 8.
        EXPECT_EQ(event.subtype, 8);
        EXPECT_EQ(event.data1, c.data1) << c.key;
    }
}

TEST(MediaKeyEventSources, WithoutAnyWayToObserveKeysStartingSaysWhyOnce) {
    CapturingLogSink log;
    UnavailableMediaKeyEventSource source("no X11 display");
    int delivered = 0;
    // Both starts fail and the callback never runs, yet only one line is logged.
    EXPECT_FALSE(source.start([&](const SystemDefinedEvent&) { ++delivered; }));
    EXPECT_FALSE(source.start([&](const SystemDefinedEvent&) { ++delivered; }));
    source.stop();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Tembrel: media keys are unavailable: no X11 display"});
    EXPECT_EQ(delivered, 0);
}

TEST(MediaKeyEventSources, TheSimulatedSourceDeliversOnlyWhileStarted) {
    SimulatedMediaKeyEventSource source;
    std::vector<SystemDefinedEvent> seen;
    // Before start, send delivers nothing and returns false; the same holds after stop.
    EXPECT_FALSE(source.send(auxControlButtonEvent(0, 0x0A, false)));
    source.start([&](const SystemDefinedEvent& e) { seen.push_back(e); });
    EXPECT_TRUE(source.send(auxControlButtonEvent(0, 0x0A, false)));
    source.stop();
    EXPECT_FALSE(source.send(auxControlButtonEvent(1, 0x0A, false)));
    EXPECT_EQ(seen, std::vector<SystemDefinedEvent>{auxControlButtonEvent(0, 0x0A, false)});
}

}  // namespace
}  // namespace tembrel
