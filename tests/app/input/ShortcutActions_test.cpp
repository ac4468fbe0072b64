// The seven shortcut actions on the real tap manager, master volume and
// preset store (simulated hardware, virtual time), confirmed on a recording HUD.
#include <gtest/gtest.h>

#include "app/hud/RecordingHUDPanel.h"
#include "app/input/ShortcutActions.h"
#include "engine/settings/PresetStore.h"
#include "engine/TapManagerRig.h"

namespace tembrel {
namespace {

// Forwards to the real tap manager and notes every call.
struct RecordingTapControls final : TapManagerControls {
    // Only the three changing calls are recorded; frontmostProcess and processes pass straight
    // through.
    explicit RecordingTapControls(std::shared_ptr<ProcessTapManager> manager) : real(std::move(manager)) {}
    ProcessTapManagerControls real;
    std::vector<std::string> calls;
    std::optional<std::vector<AudioProcess>> processesOverride;  // a republished list without the row

    std::optional<AudioProcess> frontmostProcess() const override { return real.frontmostProcess(); }
    std::vector<AudioProcess> processes() const override {
        // When the override is set, the actions see the replacement list instead of the manager's
        // own.
        return processesOverride ? *processesOverride : real.processes();
    }
    void setVolume(std::int32_t pid, float volume) override {
        calls.push_back("setVolume");
        real.setVolume(pid, volume);
    }
    void setMuted(bool muted, std::int32_t pid) override {
        calls.push_back("setMuted");
        real.setMuted(muted, pid);
    }
    void applyPresetLevels(const PresetLevels& levels) override {
        calls.push_back("applyPresetLevels");
        real.applyPresetLevels(levels);
    }
};

// The rig adds Music as pid 420, makes it frontmost and starts the manager. It then builds the
// preset store on the same defaults, the recording controls around that manager, a recording HUD
// on the virtual loop, and the actions over all of them.
struct ActionsRig : test::TapManagerRig {
    static constexpr std::int32_t musicPid = 420;

    std::unique_ptr<PresetStore> presets;
    std::shared_ptr<RecordingTapControls> controls;
    std::unique_ptr<test::RecordedHUD> recorded;
    std::unique_ptr<ShortcutActions> actions;

    ActionsRig() {
        addApp(musicPid, "Music", "org.example.music");
        ws.setFrontmost(musicPid);
        make().start();
        presets = std::make_unique<PresetStore>(defaults);
        controls = std::make_shared<RecordingTapControls>(manager);
        recorded = std::make_unique<test::RecordedHUD>(vt.loop);
        actions = std::make_unique<ShortcutActions>(controls, master, *presets, recorded->hud);
    }

    // Scans the manager's own list by pid, so it is unaffected by processesOverride, and throws
    // out_of_range when the row is missing.
    const AudioProcess& music() const {
        for (const AudioProcess& r : manager->processes().value())
            if (r.id == musicPid) return r;
        throw std::out_of_range("no row");
    }
    const VolumeHUDView& hud() const { return recorded->last(); }
    // Saving a preset makes it active, which the assertion confirms. Tests use it to see whether
    // an action clears the active preset.
    void selectActivePreset() {
        presets->save("Work", {}, std::nullopt);
        ASSERT_TRUE(presets->activePresetID().value().has_value());
    }
};

// As the case names trace, the stepped volume is scaled to tenths, rounded in float with halves
// away from zero (N), and scaled back. The tap manager then holds the result between 0 and 2.0, so
// 1.95 up gives 2.1, which is held at 2.0.
TEST(ShortcutActions, FrontApplicationVolumeStepsSnapToTenthsInFloat) {
    struct Case {
        const char* name;
        float from;
        ShortcutAction action;
        float expected;
    };
    const Case cases[] = {
        {"up from 1.0", 1.0f, ShortcutAction::appVolumeUp, 1.1f},
        {"up from 1.95 is 2.1, limited by the tap manager", 1.95f, ShortcutAction::appVolumeUp, 2.0f},
        {"down from 0.05: N(-0.5) is -1, so -0.1, raised to 0", 0.05f, ShortcutAction::appVolumeDown, 0.0f},
        {"0.95 up: 10.499999 rounds to 10", 0.95f, ShortcutAction::appVolumeUp, 1.0f},
        {"0.65 down: 5.4999995 rounds to 5", 0.65f, ShortcutAction::appVolumeDown, 0.5f},
        {"0.15 down: 0.50000006 rounds to 1", 0.15f, ShortcutAction::appVolumeDown, 0.1f},
        {"0.55 up: 6.5000005 rounds to 7", 0.55f, ShortcutAction::appVolumeUp, 0.7f},
        {"down from 0", 0.0f, ShortcutAction::appVolumeDown, 0.0f},
        {"up from 2.0 stays", 2.0f, ShortcutAction::appVolumeUp, 2.0f},
        {"down from 0.33 snaps", 0.33f, ShortcutAction::appVolumeDown, 0.2f},
    };
    for (const Case& c : cases) {
        ActionsRig rig;
        rig.manager->setVolume(ActionsRig::musicPid, c.from);
        rig.actions->handleShortcut(c.action);
        EXPECT_EQ(rig.music().volume, c.expected) << c.name;
        // The tap's realtime gain must match the published row, so the step reached the audio path
        // and not only the list.
        EXPECT_EQ(rig.manager->taps().at(ActionsRig::musicPid).control->gain.load(), c.expected) << c.name;
        EXPECT_EQ(rig.hud().title, "Music") << c.name;
        EXPECT_EQ(rig.hud().level, c.expected) << c.name;
        EXPECT_EQ(rig.hud().maxLevel, 2.0f) << c.name;
        EXPECT_FALSE(rig.hud().isMuted) << c.name;
    }
}

TEST(ShortcutActions, FiveStepsUpFromOneReachOnePointFive) {
    ActionsRig rig;
    const float expected[] = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f};
    for (float e : expected) {
        rig.actions->handleShortcut(ShortcutAction::appVolumeUp);
        // Each step is N × 0.1 in float: 13 × 0.1 lands one float above 1.3f.
        EXPECT_FLOAT_EQ(rig.music().volume, e);
        // The HUD shows exactly the volume the row now holds.
        EXPECT_EQ(rig.hud().level, rig.music().volume);
    }
    EXPECT_EQ(rig.music().volume, 1.5f);
}

// The first press mutes the row and the HUD says "Muted". The second unmutes it, and the HUD shows
// the unchanged 0.6 as "60%".
TEST(ShortcutActions, AppMuteTogglesAndShowsTheRowAfterTheChange) {
    ActionsRig rig;
    rig.manager->setVolume(ActionsRig::musicPid, 0.6f);
    rig.actions->handleShortcut(ShortcutAction::appMute);
    EXPECT_TRUE(rig.music().isMuted);
    EXPECT_TRUE(rig.hud().isMuted);
    EXPECT_EQ(rig.hud().valueText(), "Muted");
    rig.actions->handleShortcut(ShortcutAction::appMute);
    EXPECT_FALSE(rig.music().isMuted);
    EXPECT_FALSE(rig.hud().isMuted) << "a muted application is unmuted and shown with its volume";
    EXPECT_EQ(rig.hud().level, 0.6f);
    EXPECT_EQ(rig.hud().valueText(), "60%");
}

TEST(ShortcutActions, TheRowReadFirstStandsInWhenTheListNoLongerHasIt) {
    ActionsRig rig;
    // An empty republished list means the row is gone after the change, so the HUD must fall back
    // to the row read before it, which still holds the default volume of 1.0.
    rig.controls->processesOverride = std::vector<AudioProcess>{};
    rig.actions->handleShortcut(ShortcutAction::appVolumeUp);
    EXPECT_EQ(rig.hud().title, "Music");
    EXPECT_EQ(rig.hud().level, 1.0f) << "the volume before the change, as the old row held it";
}

// With no frontmost application, each of the three application actions must leave the tap manager
// untouched and show only a message.
TEST(ShortcutActions, WithoutAFrontApplicationAMessageAndNoTapManagerCall) {
    for (ShortcutAction action :
         {ShortcutAction::appVolumeUp, ShortcutAction::appVolumeDown, ShortcutAction::appMute}) {
        ActionsRig rig;
        rig.ws.setFrontmost(std::nullopt);
        rig.selectActivePreset();
        rig.actions->handleShortcut(action);
        EXPECT_TRUE(rig.controls->calls.empty()) << rawValue(action);
        EXPECT_EQ(rig.hud().title, "This app isn't playing audio");
        EXPECT_TRUE(rig.hud().isMessage());
        EXPECT_EQ(rig.hud().maxLevel, 1.0f);
        EXPECT_FALSE(rig.hud().icon.has_value());
        EXPECT_TRUE(rig.presets->activePresetID().value().has_value()) << "nothing changed, so the preset stays";
        EXPECT_EQ(rig.music().volume, 1.0f);
    }
}

// Application actions change per-app levels, so they clear the active preset; output actions leave
// it set.
TEST(ShortcutActions, OnlyTheApplicationActionsClearTheActivePreset) {
    struct Case {
        ShortcutAction action;
        bool clears;
    };
    const Case cases[] = {
        {ShortcutAction::appVolumeUp, true},     {ShortcutAction::appVolumeDown, true},
        {ShortcutAction::appMute, true},         {ShortcutAction::outputVolumeUp, false},
        {ShortcutAction::outputVolumeDown, false}, {ShortcutAction::outputMute, false},
    };
    for (const Case& c : cases) {
        ActionsRig rig;
        rig.selectActivePreset();
        rig.actions->handleShortcut(c.action);
        EXPECT_EQ(rig.presets->activePresetID().value().has_value(), !c.clears) << rawValue(c.action);
    }
}

// As the case names trace, the gain is stepped on sixteenths: 0.70 × 16 = 11.2, plus 1 is 12.2,
// which rounds to 12, giving 12 / 16 = 0.75. The store holds the result between 0 and 1.5, saves
// it under gainKey, and never calls the tap controls.
TEST(ShortcutActions, OutputVolumeStepsToTheSixteenthGrid) {
    struct Case {
        const char* name;
        float from;
        ShortcutAction action;
        float expected;
    };
    const Case cases[] = {
        {"0.70 up: N(12.2) = 12", 0.70f, ShortcutAction::outputVolumeUp, 0.75f},
        {"0.70 down: N(10.2) = 10", 0.70f, ShortcutAction::outputVolumeDown, 0.625f},
        {"1.5 up is 1.5625, limited by the store", 1.5f, ShortcutAction::outputVolumeUp, 1.5f},
        {"0.03125 down is -0.0625, raised to 0", 0.03125f, ShortcutAction::outputVolumeDown, 0.0f},
        {"0.09375 down: N(0.5) = 1", 0.09375f, ShortcutAction::outputVolumeDown, 0.0625f},
        {"0 down stays", 0.0f, ShortcutAction::outputVolumeDown, 0.0f},
    };
    for (const Case& c : cases) {
        ActionsRig rig;
        rig.master->setGain(c.from);
        rig.actions->handleShortcut(c.action);
        EXPECT_EQ(rig.master->gain().value(), c.expected) << c.name;
        EXPECT_EQ(rig.defaults.floatForKey(MasterVolumeStore::gainKey), c.expected) << c.name << ": stored";
        EXPECT_EQ(rig.hud().title, "Output volume") << c.name;
        EXPECT_EQ(rig.hud().level, c.expected) << c.name;
        EXPECT_EQ(rig.hud().maxLevel, 1.5f) << c.name;
        EXPECT_FALSE(rig.hud().icon.has_value()) << c.name;
        EXPECT_TRUE(rig.controls->calls.empty()) << c.name;
    }
}

TEST(ShortcutActions, OutputUpWhileMutedUnmutesAndOutputMuteOnlyToggles) {
    ActionsRig rig;
    rig.master->setGain(0.5f);
    rig.actions->handleShortcut(ShortcutAction::outputMute);
    EXPECT_TRUE(rig.master->isMuted().value());
    EXPECT_EQ(rig.master->gain().value(), 0.5f);
    // Muting keeps the stored gain of 0.5 but sends 0 to the realtime path.
    EXPECT_EQ(rig.master->realtimeGain()->value.load(), 0.0f);
    EXPECT_TRUE(rig.hud().isMuted);
    EXPECT_EQ(rig.hud().valueText(), "Muted");
    EXPECT_EQ(rig.hud().symbolName(), "speaker.slash.fill");

    rig.actions->handleShortcut(ShortcutAction::outputVolumeUp);
    EXPECT_FALSE(rig.master->isMuted().value());
    // Volume up while muted unmutes and steps 0.5 to 9/16 = 0.5625, which shows as "56%" since
    // 56.25 rounds down.
    EXPECT_EQ(rig.master->gain().value(), 0.5625f);
    EXPECT_EQ(rig.master->realtimeGain()->value.load(), 0.5625f);
    EXPECT_FALSE(rig.hud().isMuted);
    EXPECT_EQ(rig.hud().valueText(), "56%");
}

TEST(ShortcutActions, NextPresetAppliesTheFollowingPresetAndNamesIt) {
    ActionsRig rig;
    rig.presets->save("A", {{"org.example.music", {0.3f, false}}}, 0.8f);
    rig.presets->save("B", {{"org.example.music", {1.7f, true}}}, std::nullopt);
    const Uuid idA = rig.presets->presets().value()[0].id;
    const Uuid idB = rig.presets->presets().value()[1].id;
    rig.presets->setActivePresetID(std::nullopt);
    rig.master->setGain(1.2f);

    rig.actions->handleShortcut(ShortcutAction::nextPreset);
    EXPECT_EQ(rig.hud().title, "Preset: A");
    EXPECT_TRUE(rig.hud().isMessage());
    EXPECT_EQ(rig.hud().symbolName(), "slider.horizontal.3");
    EXPECT_EQ(rig.presets->activePresetID().value(), idA);
    EXPECT_EQ(rig.music().volume, 0.3f);
    EXPECT_EQ(rig.master->gain().value(), 0.8f) << "A holds an output volume";

    rig.actions->handleShortcut(ShortcutAction::nextPreset);
    EXPECT_EQ(rig.hud().title, "Preset: B");
    EXPECT_EQ(rig.presets->activePresetID().value(), idB);
    EXPECT_EQ(rig.music().volume, 1.7f);
    EXPECT_TRUE(rig.music().isMuted);
    EXPECT_EQ(rig.master->gain().value(), 0.8f) << "B has no output volume: the gain stays";

    rig.actions->handleShortcut(ShortcutAction::nextPreset);
    EXPECT_EQ(rig.hud().title, "Preset: A") << "wraps to the first";
    EXPECT_EQ(rig.controls->calls, (std::vector<std::string>(3, "applyPresetLevels")));
}

// With no presets, only a message is shown, and nothing is applied or made active.
TEST(ShortcutActions, NextPresetWithoutPresetsShowsAMessage) {
    ActionsRig rig;
    rig.actions->handleShortcut(ShortcutAction::nextPreset);
    EXPECT_EQ(rig.hud().title, "No presets saved yet");
    EXPECT_TRUE(rig.hud().isMessage());
    EXPECT_TRUE(rig.controls->calls.empty());
    EXPECT_FALSE(rig.presets->activePresetID().value().has_value());
}

// With a selected device that has a settable volume, the mute key leaves the software mute off
// both times. Without one, it mutes and then unmutes. In neither case is a HUD presented.
TEST(ShortcutActions, MuteKeyTogglesOnlyWithoutAHardwareVolume) {
    for (bool hardware : {false, true}) {
        ActionsRig rig;
        if (hardware) {
            SimDeviceSpec spec;
            spec.uid = "knob";
            spec.name = "Speakers with a knob";
            spec.volumeControls = {{1, true, 1.0f}};
            rig.hw.addDevice(spec);
            rig.devices->setSelectedDeviceUID("knob");
            // Lets the device selection take effect on the virtual loop before hasHardwareVolume
            // is checked.
            rig.vt.runUntilIdle();
        }
        ASSERT_EQ(rig.master->hasHardwareVolume(), hardware);
        rig.actions->handleMuteKey();
        EXPECT_EQ(rig.master->isMuted().value(), !hardware);
        rig.actions->handleMuteKey();
        EXPECT_FALSE(rig.master->isMuted().value());
        EXPECT_TRUE(rig.recorded->presented.empty()) << "the mute key shows no HUD";
    }
}

}  // namespace
}  // namespace tembrel
