// The shortcut actions, media keys and tray scrolling reached through the
// launched delegate on the demo's simulated hardware, confirmed on the HUD.
#include <gtest/gtest.h>

#include <QCursor>

#include "DelegateRig.h"
#include "app/ShellInputParts.h"
#include "app/hud/RecordingHUDPanel.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "platform/input/SimulatedMediaKeyEventSource.h"

namespace tembrel {
namespace {

// Used both as the frontmost application and to find the music row among the tapped processes.
constexpr std::int32_t musicPid = 2101;

// Adds a recorded HUD on the rig's virtual loop and a simulated media-key source to the delegate
// rig.
struct InputRig : test::DelegateRig {
    test::RecordedHUD recorded{vt.loop};
    std::shared_ptr<ShellInputParts> parts = std::make_shared<ShellInputParts>(recorded.hud);
    std::shared_ptr<SimulatedMediaKeyEventSource> keys = std::make_shared<SimulatedMediaKeyEventSource>();

    InputRig() {
        // Installed in the shell in the constructor, before the delegate is created, so the
        // delegate uses these parts.
        shell.inputActions = parts;
        shell.scrollMonitors = parts;
        shell.makeMediaKeyMonitor = [this] { return std::make_shared<MediaKeyMonitor>(keys); };
    }

    // Order matters: create the delegate, bind the parts to it, then launch;
    // BeforeBindingNothingHappens covers parts that were never bound.
    AppDelegate& bindAndLaunch() {
        create();
        parts->bind(*delegate);
        return launch();
    }

    MasterVolumeStore& master() const { return *delegate->masterVolumeStore(); }
    // Delivers the action's hot-key ID as a pressed hot key would.
    void pressShortcut(ShortcutAction action) { delegate->services().hotKeys().handleHotKey(hotKeyID(action)); }
    void followHeadphones() {
        // The demo's headphones have no volume of their own.
        delegate->outputDeviceStore()->setSelectedDeviceUID(DemoScenario::headphonesUID);
        // Runs the loop so the new selection reaches the stores before keys are sent.
        vt.runUntilIdle();
    }
    const AudioProcess& music() const {
        for (const AudioProcess& row : delegate->processTapManager()->processes().value())
            if (row.id == musicPid) return row;
        // Throws when the row is missing, which fails the test instead of returning a dangling
        // reference.
        throw std::out_of_range("no music row");
    }
};

TEST(ShellInputParts, ShortcutsActOnTheDelegatesStoresAndShowTheHUD) {
    InputRig rig;
    rig.bindAndLaunch();
    rig.workspace.setFrontmost(musicPid);

    rig.pressShortcut(ShortcutAction::outputVolumeDown);
    // One step down from 1.0 is 1.0 − 0.0625 = 0.9375.
    EXPECT_EQ(rig.master().gain().value(), 0.9375f);
    EXPECT_EQ(rig.recorded.last().title, "Output volume");

    rig.pressShortcut(ShortcutAction::appVolumeDown);
    EXPECT_FLOAT_EQ(rig.music().volume, 0.9f);
    EXPECT_EQ(rig.recorded.last().title, "Music");
    // The application HUD is titled with the app's name and runs up to 2.0, unlike the output HUD.
    EXPECT_EQ(rig.recorded.last().maxLevel, 2.0f);

    rig.pressShortcut(ShortcutAction::nextPreset);
    EXPECT_EQ(rig.recorded.last().title, "No presets saved yet");
    // The three HUD messages reuse a single panel.
    EXPECT_EQ(rig.recorded.panelsMade, 1);
}

TEST(ShellInputParts, MediaKeysFollowTheTargetDevicesOwnVolume) {
    InputRig rig;
    rig.bindAndLaunch();
    ASSERT_TRUE(rig.keys->isStarted()) << "started at launch";

    // The demo's speakers have a settable volume: the keys are left to the system.
    rig.keys->send(auxControlButtonEvent(0, 0x0A, false));
    rig.keys->send(auxControlButtonEvent(7, 0x0A, false));
    EXPECT_EQ(rig.master().gain().value(), 1.0f);
    EXPECT_FALSE(rig.master().isMuted().value());

    rig.followHeadphones();
    rig.keys->send(auxControlButtonEvent(1, 0x0A, false));
    // With the headphones selected, the same down step as the shortcut, 1.0 to 0.9375.
    EXPECT_EQ(rig.master().gain().value(), 0.9375f);
    rig.keys->send(auxControlButtonEvent(1, 0x0B, false));
    EXPECT_EQ(rig.master().gain().value(), 0.9375f) << "key-up ignored";
    rig.keys->send(auxControlButtonEvent(7, 0x0A, false));
    EXPECT_TRUE(rig.master().isMuted().value());
    EXPECT_TRUE(rig.recorded.presented.empty()) << "media keys show no HUD";

    rig.delegate->applicationWillTerminate();
    EXPECT_FALSE(rig.keys->isStarted()) << "stopped at termination";
}

TEST(ShellInputParts, TrayScrollingNeedsTheSettingAndShowsTheOutputHUD) {
    InputRig rig;
    rig.bindAndLaunch();
    // False means the scroll was not taken, and the gain stays 1.0.
    EXPECT_FALSE(rig.parts->handleTrayScroll(120, "vertical")) << "the setting is off by default";
    EXPECT_EQ(rig.master().gain().value(), 1.0f);

    rig.delegate->services().settings().setScrollToAdjust(true);
    EXPECT_TRUE(rig.parts->handleTrayScroll(-120, "vertical"));
    // A −120 scroll lowers the gain by 0.03, from 1.0 to 0.97; the output HUD here runs up to 1.5.
    EXPECT_FLOAT_EQ(rig.master().gain().value(), 0.97f);
    EXPECT_EQ(rig.recorded.last().title, "Output volume");
    EXPECT_EQ(rig.recorded.last().maxLevel, 1.5f);

    // Without a tray icon the local monitor passes every wheel event on.
    EXPECT_FALSE(rig.parts->scroll()->handleStatusItemScroll({1, false, false}));
    // A tray icon right under the pointer, wherever it is now.
    const QPoint pointer = QCursor::pos();
    // An 8 by 8 rectangle centred on the pointer, so the next wheel event falls on the tray icon.
    rig.parts->setStatusButtonRect([pointer] {
        return std::optional<ScreenRect>(ScreenRect{pointer.x() - 4.0, pointer.y() - 4.0, 8, 8});
    });
    EXPECT_TRUE(rig.parts->scroll()->handleStatusItemScroll({1, false, false}));
}

TEST(ShellInputParts, BeforeBindingNothingHappens) {
    InputRig rig;
    // None of these calls before binding may act or show a HUD.
    rig.parts->handleShortcut(ShortcutAction::outputMute);
    rig.parts->handleMuteKey();
    rig.parts->install();
    EXPECT_FALSE(rig.parts->handleTrayScroll(120, "vertical"));
    EXPECT_TRUE(rig.recorded.presented.empty());
}

}  // namespace
}  // namespace tembrel
