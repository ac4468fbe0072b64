/*
 * Checks how StatusItemScroll turns a scroll over the tray icon, or a scroll reported by a tray
 * host, into a change of the master gain. Each case builds a fresh ScrollRig. The rig's
 * StatusItemScroll reads the icon frame and the mouse position through callbacks, so a test can
 * move the mouse or drop the icon after construction. A handled event returns true, moves the gain
 * from its starting 0.5, stores the new gain under the store's gain key and bumps the HUD counter
 * once. An event that is passed on returns false and leaves all of these alone.
 */
#include <gtest/gtest.h>

#include "app/input/StatusItemScroll.h"
#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

// The tray icon at (100, 0), 24 × 24, and the mouse wherever the test puts it.
struct ScrollRig {
    test::VirtualTime vt;
    SimulatedAudioHardware hw{vt.loop};
    Preferences defaults;
    AppSettings settings{defaults};
    std::shared_ptr<MasterVolumeStore> master = MasterVolumeStore::create(nullptr, hw, defaults);
    // An empty optional means there is no tray icon, as in window mode; scrolls are then passed
    // on.
    std::optional<ScreenRect> button = ScreenRect{100, 0, 24, 24};
    // The icon's centre, so a default rig always scrolls over the icon.
    ScreenPoint mouse{112, 12};
    // Counts calls of the HUD callback handed to StatusItemScroll.
    int hudShows = 0;
    // The last two lambdas read button and mouse through this, so a change made after construction
    // is seen by the next event.
    StatusItemScroll scroll{settings, master, [this] { ++hudShows; },
                            {[this] { return button; }, [this] { return mouse; }}};

    // The default gain of 0.5 is the base every expected value below is computed from.
    explicit ScrollRig(float gain = 0.5f) {
        settings.setScrollToAdjust(true);  // off by default
        master->setGain(gain);
    }
};

TEST(StatusItemScroll, DeltaBecomesAVolumeStep) {
    struct Case {
        const char* name;
        ScrollEvent event;
        float expected;
    };
    const Case cases[] = {
        {"precise -5, inverted", {-5, true, true}, 0.52f},
        {"precise -5, not inverted", {-5, true, false}, 0.48f},
        {"line 1", {1, false, false}, 0.53f},
        {"line 1, inverted", {1, false, true}, 0.47f},
        {"line -3", {-3, false, false}, 0.41f},
        {"precise 0.5", {0.5f, true, false}, 0.502f},
    };
    for (const Case& c : cases) {
        ScrollRig rig;
        EXPECT_TRUE(rig.scroll.handleStatusItemScroll(c.event)) << c.name;
        EXPECT_FLOAT_EQ(rig.master->gain().value(), c.expected) << c.name;
        // The store writes the new gain to preferences at once, bit for bit equal to what gain()
        // reports.
        EXPECT_EQ(rig.defaults.floatForKey(MasterVolumeStore::gainKey), rig.master->gain().value()) << c.name;
        EXPECT_EQ(rig.hudShows, 1) << c.name;
    }
}

TEST(StatusItemScroll, ANoughtStepChangesNothingAndShowsNoHUD) {
    ScrollRig rig;
    rig.master->setIsMuted(true);
    // A zero delta is still consumed, so it does not reach anything behind the icon, but it
    // neither unmutes nor shows the HUD.
    EXPECT_TRUE(rig.scroll.handleStatusItemScroll({0, true, false})) << "over the icon it is still handled";
    EXPECT_TRUE(rig.master->isMuted().value());
    EXPECT_EQ(rig.hudShows, 0);
    // Any non-zero step clears mute as well as changing the gain.
    rig.scroll.handleStatusItemScroll({1, false, false});
    EXPECT_FALSE(rig.master->isMuted().value()) << "a real step unmutes";
}

TEST(StatusItemScroll, TheGainStaysWithinItsRange) {
    // 1.49 + 3 × 0.03 would be 1.58; it is cut to the top of the range, 1.5.
    ScrollRig high(1.49f);
    high.scroll.handleStatusItemScroll({3, false, false});
    EXPECT_EQ(high.master->gain().value(), 1.5f);
    // 0.01 - 0.09 would be negative; it is cut to 0.
    ScrollRig low(0.01f);
    low.scroll.handleStatusItemScroll({-3, false, false});
    EXPECT_EQ(low.master->gain().value(), 0.0f);
}

TEST(StatusItemScroll, CountsOnlyOverTheIconWithItsTwoPixelMargin) {
    struct Case {
        const char* name;
        ScreenPoint mouse;
        bool handled;
    };
    // The icon spans x 100 to 124 and y 0 to 24. The cases show it grown by two pixels on each
    // side: 99, 125, -2 and 25 count, while 97, 127 and 27 do not.
    const Case cases[] = {
        {"centre", {112, 12}, true},
        {"1 px right of the icon", {125, 12}, true},
        {"1 px left of the icon", {99, 12}, true},
        {"2 px above", {112, -2}, true},
        {"1 px below", {112, 25}, true},
        {"3 px right", {127, 12}, false},
        {"3 px left", {97, 12}, false},
        {"3 px below", {112, 27}, false},
        {"far away", {600, 400}, false},
    };
    for (const Case& c : cases) {
        ScrollRig rig;
        rig.mouse = c.mouse;
        EXPECT_EQ(rig.scroll.handleStatusItemScroll({1, false, false}), c.handled) << c.name;
        // A handled line step of 1 lands on 0.53; a refused one leaves 0.5.
        EXPECT_EQ(rig.master->gain().value(), c.handled ? 0.53f : 0.5f) << c.name;
    }
}

TEST(StatusItemScroll, PassesTheEventOnWhenOffOrWithoutATrayIcon) {
    ScrollRig off;
    off.settings.setScrollToAdjust(false);
    EXPECT_FALSE(off.scroll.handleStatusItemScroll({1, false, false}));
    EXPECT_EQ(off.master->gain().value(), 0.5f);
    // With scroll-to-adjust off, the tray host's entry point refuses too, whatever the
    // orientation.
    EXPECT_FALSE(off.scroll.handleTrayScroll(120, "vertical"));
    EXPECT_EQ(off.master->gain().value(), 0.5f);
    EXPECT_EQ(off.hudShows, 0);

    ScrollRig windowMode;
    windowMode.button.reset();
    EXPECT_FALSE(windowMode.scroll.handleStatusItemScroll({1, false, false}));
    EXPECT_EQ(windowMode.master->gain().value(), 0.5f);
}

TEST(StatusItemScroll, TrayHostScrollsCountInNotches) {
    struct Case {
        const char* name;
        int delta;
        const char* orientation;
        bool handled;
        float expected;
    };
    // A notch is 120 units and equals one line step: 120 gives +0.03, -120 gives -0.03 and 60
    // gives half a step, +0.015. The orientation is matched without regard to case, and anything
    // other than vertical is passed on.
    const Case cases[] = {
        {"one notch up", 120, "vertical", true, 0.53f},
        {"one notch down, capitalised", -120, "Vertical", true, 0.47f},
        {"half a notch", 60, "vertical", true, 0.515f},
        {"horizontal", 120, "horizontal", false, 0.5f},
        {"unknown orientation", 120, "verticalish", false, 0.5f},
    };
    for (const Case& c : cases) {
        ScrollRig rig;
        rig.mouse = {900, 900};  // the host has already found the icon
        EXPECT_EQ(rig.scroll.handleTrayScroll(c.delta, c.orientation), c.handled) << c.name;
        EXPECT_FLOAT_EQ(rig.master->gain().value(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tembrel
