// Per-application controls, presets and call ducking.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TapManagerRig.h"

namespace tembrel {
namespace {

using test::TapManagerRig;

// Non-finite inputs for the volume, EQ and duck-level setters; each setter is expected to ignore
// them or fall back to a default.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Two processes of one application (pids 420 and 500) and one without an id (600).
struct ControlsRig : TapManagerRig {
    // Two processes share one application id and one has none, which lets each test tell
    // application-wide changes apart from per-process ones; make().start() taps all three.
    ControlsRig() {
        helperProcess = addApp(500, "Music Helper", "org.example.music");
        musicProcess = addApp(420, "Music", "org.example.music");
        addApp(600, "Tool", std::nullopt);
        make().start();
    }
    AudioObjectID helperProcess = kUnknownObject;
    AudioObjectID musicProcess = kUnknownObject;

    // at() throws when the pid has no tap, so a missing tap fails the test instead of
    // dereferencing nothing.
    const TapControl& control(std::int32_t pid) const { return *manager->taps().at(pid).control; }
    // Searches the published rows; pid 500 has no row of its own, so asking for it throws
    // out_of_range.
    const AudioProcess& row(std::int32_t pid) const {
        for (const AudioProcess& r : manager->processes().value())
            if (r.id == pid) return r;
        throw std::out_of_range("no row");
    }
    // Builds a new AppAudioPrefsStore from the rig's defaults, so it shows what the manager
    // persisted.
    AppAudioPref stored() { return AppAudioPrefsStore(defaults).pref(std::string("org.example.music")); }
};

TEST(ProcessTapManagerControls, VolumeIsClampedAndNonFiniteInputIgnored) {
    struct Case {
        float input;
        float expected;
    };
    // Out-of-range values clamp into 0…2 (2.7 gives 2.0, -0.5 gives 0.0); NaN and both infinities
    // leave the 0.4 set just before them.
    const Case cases[] = {{0.4f, 0.4f}, {2.7f, 2.0f}, {-0.5f, 0.0f}, {kNaN, 0.4f}, {kInf, 0.4f}, {-kInf, 0.4f}};
    ControlsRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Reset before every case, so a non-finite input can be seen to leave the previous value
        // unchanged.
        rig.manager->setVolume(500, 0.4f);
        // Set through the helper pid 500, yet both taps of the application and its stored
        // preference change.
        rig.manager->setVolume(500, c.input);
        EXPECT_EQ(rig.control(420).gain.load(), c.expected);
        EXPECT_EQ(rig.control(500).gain.load(), c.expected);
        EXPECT_EQ(rig.stored().volume, c.expected);
    }
    EXPECT_EQ(rig.control(600).gain.load(), 1.0f);
    // The row of the pid that was named changes; 500 has none (420 stands for the application).
    EXPECT_EQ(rig.row(420).volume, 1.0f);
    rig.manager->setVolume(420, 0.7f);
    EXPECT_EQ(rig.row(420).volume, 0.7f);

    // Back to the defaults: the entry is removed, not stored.
    rig.manager->setVolume(420, 1.0f);
    // A volume of 1.0 with no other changes matches the default preference, so the entry is
    // removed rather than stored.
    EXPECT_FALSE(AppAudioPrefsStore(rig.defaults).prefs().contains("org.example.music"));
}

// -0.0 compares equal to 0.0, so EXPECT_EQ cannot catch it; signbit checks every place the value
// reaches: both gains, the row, the published rows and the stored preference.
TEST(ProcessTapManagerControls, NegativeZeroVolumeBecomesPositiveZero) {
    ControlsRig rig;
    std::vector<float> published;
    // Records the volume of pid 420 from each publication; the Cancellable keeps the subscription
    // alive for the whole test.
    Cancellable sub = rig.manager->processes().sink([&](const std::vector<AudioProcess>& rows) {
        for (const AudioProcess& r : rows)
            if (r.id == 420) published.push_back(r.volume);
    });
    rig.manager->setVolume(420, -0.0f);
    EXPECT_FALSE(std::signbit(rig.control(420).gain.load()));
    EXPECT_FALSE(std::signbit(rig.control(500).gain.load()));
    EXPECT_FALSE(std::signbit(rig.row(420).volume));
    ASSERT_FALSE(published.empty());
    EXPECT_FALSE(std::signbit(published.back()));
    EXPECT_EQ(rig.stored().volume, 0.0f);
    EXPECT_FALSE(std::signbit(rig.stored().volume));
}

TEST(ProcessTapManagerControls, MuteActsOnEveryProcessOfTheApplication) {
    ControlsRig rig;
    rig.manager->setMuted(true, 500);
    EXPECT_TRUE(rig.control(420).isMuted.load());
    EXPECT_TRUE(rig.control(500).isMuted.load());
    EXPECT_FALSE(rig.control(600).isMuted.load());
    EXPECT_TRUE(rig.stored().isMuted);

    // Without an application id: only its own tap and row, nothing stored.
    const auto prefsBefore = rig.defaults.value(AppAudioPrefsStore::prefsKey);
    rig.manager->setMuted(true, 600);
    rig.manager->setVolume(600, 0.3f);
    EXPECT_TRUE(rig.control(600).isMuted.load());
    EXPECT_EQ(rig.control(600).gain.load(), 0.3f);
    EXPECT_TRUE(rig.row(600).isMuted);
    EXPECT_EQ(rig.defaults.value(AppAudioPrefsStore::prefsKey), prefsBefore);

    // A pid with neither tap nor row: nothing happens.
    rig.manager->setMuted(false, 9999);
    // Pid 9999 matched nothing, so the application muted earlier stays muted.
    EXPECT_TRUE(rig.control(420).isMuted.load());
}

TEST(ProcessTapManagerControls, EQIsBroughtIntoTheToneControlRanges) {
    struct Case {
        const char* what;
        AppEQ input;
        AppEQ expected;  // what is applied, shown and stored
        bool enabled;
    };
    // The expected values show bass and treble clamped to ±12 and voice to 0…9 (12 gives 9, -3
    // gives 0); all three at zero switches the EQ off.
    const Case cases[] = {
        {"in range", {6, -6, 3}, {6, -6, 3}, true},
        {"beyond the ranges", {20, -30, -3}, {12, -12, 0}, true},
        {"voice above its top", {0, 0, 12}, {0, 0, 9}, true},
        {"flat switches the EQ off", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig rig;
        rig.manager->setEQ(420, 1, 1, 1);  // on, so the flat case has something to switch off
        rig.manager->setEQ(420, c.input.bass, c.input.treble, c.input.voice);
        EXPECT_EQ(rig.control(420).eqEnabled.load(), c.enabled);
        EXPECT_EQ(rig.control(500).eqEnabled.load(), c.enabled);
        EXPECT_EQ(rig.row(420).eq, c.expected);
        EXPECT_EQ(rig.stored().eq, c.expected);
        // The first coefficient of the active bank (bank × bankSize) must equal a 120 Hz low shelf
        // designed at the control's sample rate with the clamped gain; for example the input 20 is
        // clamped to 12 before the design.
        if (c.expected.bass != 0) {
            const int bank = rig.control(420).activeBank.load();
            const auto design = TapControl::lowShelf(120, static_cast<double>(c.expected.bass), rig.control(420).sampleRate);
            EXPECT_EQ(rig.control(420).coefficients[static_cast<std::size_t>(bank * TapControl::bankSize)].load(),
                      design[0]);
        }
    }
    ControlsRig rig;
    rig.manager->setEQ(420, 6, 0, 0);
    const int bank = rig.control(420).activeBank.load();
    // A non-finite value in any band rejects the whole call: the active bank does not switch, and
    // the row and stored EQ keep 6, 0, 0.
    rig.manager->setEQ(420, kNaN, 0, 0);
    rig.manager->setEQ(420, 0, kInf, 0);
    EXPECT_EQ(rig.control(420).activeBank.load(), bank);
    EXPECT_EQ(rig.row(420).eq, (AppEQ{6, 0, 0}));
    EXPECT_EQ(rig.stored().eq, (AppEQ{6, 0, 0}));
}

TEST(ProcessTapManagerControls, OutputDeviceRebuildsTheApplicationsTaps) {
    ControlsRig rig;
    rig.addDevice("headphones", 64, kTransportBluetooth);
    // The device list is refreshed and the virtual clock run until idle so that the manager knows
    // the new device before it is chosen.
    rig.devices->refreshDevices(false);
    rig.vt.runUntilIdle();
    rig.manager->setOutputDevice("headphones", 420);
    EXPECT_EQ(rig.row(420).outputDeviceUID, "headphones");
    EXPECT_EQ(rig.stored().outputDeviceUID, "headphones");
    // Both processes of the application are moved onto the headphones; pid 600 stays on the
    // default speakers.
    for (std::int32_t pid : {420, 500})
        EXPECT_EQ(rig.hw.aggregateDescription(rig.manager->taps().at(pid).aggregateDeviceID)->mainSubDeviceUID,
                  "headphones");
    EXPECT_EQ(rig.hw.aggregateDescription(rig.manager->taps().at(600).aggregateDeviceID)->mainSubDeviceUID,
              "speakers");

    // Silent while moved back: the taps and the row go until it plays again.
    rig.hw.setProcessPlaying(rig.helperProcess, false);
    rig.hw.setProcessPlaying(rig.musicProcess, false);
    // Moving back to the default rebuilds the application's taps, but since both processes are
    // silent neither is tapped again: their taps and the row go, the stored device is cleared and
    // only 600's aggregate remains.
    rig.manager->setOutputDevice(std::nullopt, 420);
    EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{600});
    EXPECT_EQ(rig.rowIDs(), std::vector<std::int32_t>{600});
    EXPECT_EQ(rig.stored().outputDeviceUID, std::nullopt);
    EXPECT_EQ(rig.hw.liveObjects().aggregates, 1u);
}

TEST(ProcessTapManagerControls, OutputDeviceMayBeTakenFromAnotherRow) {
    // A view hands over another row's device by reference; the row change
    // replaces the list it points into before the preference is stored.
    TapManagerRig rig;
    rig.addApp(10, "A", "org.example.a");
    rig.addApp(11, "B", "org.example.b");
    rig.addDevice("usb-headphones-long-uid", 64, kTransportUSB);
    auto& manager = rig.make();
    manager.refreshProcesses();
    manager.setOutputDevice("usb-headphones-long-uid", 10);
    ASSERT_EQ(manager.processes().value()[0].id, 10);

    // The argument is a reference into the current row list; the checks below require the full UID
    // to reach both the stored preference and the new aggregate after that list has been replaced.
    manager.setOutputDevice(manager.processes().value()[0].outputDeviceUID, 11);
    EXPECT_EQ(AppAudioPrefsStore(rig.defaults).pref(std::string("org.example.b")).outputDeviceUID,
              "usb-headphones-long-uid");
    EXPECT_EQ(rig.hw.aggregateDescription(manager.taps().at(11).aggregateDeviceID)->mainSubDeviceUID,
              "usb-headphones-long-uid");
}

TEST(ProcessTapManagerControls, PresetLevelsApplyLiveAndRemembered) {
    ControlsRig rig;
    rig.ws.install("org.example.radio", {"/apps/radio.desktop", "Radio", std::nullopt});
    // Radio is installed and pinned but not running, so it waits among the pinned inactive
    // entries.
    rig.storeTexts(ProcessTapManager::pinnedKey, {"org.example.radio"});
    // EQ set first, so the stored preference shows that preset levels replace only volume and mute
    // and keep the EQ.
    rig.manager->setEQ(420, 3, 0, 0);
    // Music's 2.5 is clamped to 2.0 and applied to both its processes; radio gets its level
    // without a tap; the NaN volume for the application that is not running falls back to 1.0
    // while its mute is still stored.
    rig.manager->applyPresetLevels({{"org.example.music", {2.5f, true}},
                                    {"org.example.radio", {0.2f, false}},
                                    {"org.example.notrunning", {kNaN, true}}});

    EXPECT_EQ(rig.control(420).gain.load(), 2.0f);
    EXPECT_EQ(rig.control(500).gain.load(), 2.0f);
    EXPECT_TRUE(rig.control(500).isMuted.load());
    EXPECT_EQ(rig.row(420).volume, 2.0f);
    EXPECT_TRUE(rig.row(420).isMuted);
    const AppAudioPrefsStore stored(rig.defaults);
    EXPECT_EQ(stored.pref(std::string("org.example.music")), (AppAudioPref{2.0f, true, std::nullopt, {3, 0, 0}}));
    EXPECT_EQ(stored.pref(std::string("org.example.notrunning")), (AppAudioPref{1.0f, true, std::nullopt, {}}));

    // The pinned application waiting in the drawer shows its new level and is captured back.
    ASSERT_EQ(rig.manager->pinnedInactive().value().size(), 1u);
    EXPECT_EQ(rig.manager->pinnedInactive().value()[0].volume, 0.2f);
    // Pid 600 has no application id, so this change cannot show up in currentLevels, which lists
    // the running music and the pinned radio.
    rig.manager->setVolume(600, 0.5f);
    const PresetLevels expected{{"org.example.music", {2.0f, true}}, {"org.example.radio", {0.2f, false}}};
    EXPECT_EQ(rig.manager->currentLevels(), expected);  // the row without an id is left out
}

TEST(ProcessTapManagerDucking, OthersGlideToTheDuckLevelWhileACallIsHeard) {
    TapManagerRig rig;
    rig.addApp(10, "Call", "us.zoom.xos");
    rig.addApp(11, "Music", "org.example.music");
    rig.addApp(12, "Tool", std::nullopt);
    auto& manager = rig.make();
    manager.start();
    // Pid 10's id is on the call list, so its peak decides the ducking of the other two taps.
    TapControl& call = *manager.taps().at(10).control;
    auto targets = [&] {
        return std::vector<float>{call.duckTarget.load(), manager.taps().at(11).control->duckTarget.load(),
                                  manager.taps().at(12).control->duckTarget.load()};
    };

    // Off (the default): nobody is ducked.
    call.recentPeak.store(0.5f);
    // Even with ducking off, each tick consumes the recent peak and resets it to 0.
    rig.vt.advance(ProcessTapManager::duckInterval);
    EXPECT_EQ(targets(), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(call.recentPeak.load(), 0.0f);
    rig.vt.advance(2.0);  // that call audio is long past when ducking is switched on

    rig.settings->setAutoDuckEnabled(true);
    rig.settings->setDuckLevel(0.3f);
    call.recentPeak.store(0.02f);  // at the threshold: not heard
    rig.vt.advance(ProcessTapManager::duckInterval);
    EXPECT_EQ(targets(), (std::vector<float>{1, 1, 1}));

    call.recentPeak.store(0.5f);
    rig.vt.advance(ProcessTapManager::duckInterval);
    // The last call activity is the time of the tick that saw the peak.
    const TimePoint heardAt = rig.vt.clock.now();
    EXPECT_EQ(manager.lastCallActivity(), heardAt);
    // Every tap except the call drops to the duck level, including the one without an application
    // id.
    EXPECT_EQ(targets(), (std::vector<float>{1, 0.3f, 0.3f}));
    EXPECT_EQ(call.recentPeak.load(), 0.0f);

    // Quiet: still ducked at the ticks less than 1.5 s later, released at the first one after.
    while (rig.vt.clock.now() + seconds(ProcessTapManager::duckInterval) - heardAt < seconds(1.5)) {
        rig.vt.advance(ProcessTapManager::duckInterval);
        EXPECT_EQ(targets(), (std::vector<float>{1, 0.3f, 0.3f}));
    }
    rig.vt.advance(ProcessTapManager::duckInterval);
    EXPECT_EQ(targets(), (std::vector<float>{1, 1, 1}));
}

TEST(ProcessTapManagerDucking, DuckLevelIsBoundedAndSwitchingOffReleases) {
    struct Case {
        float level;
        float target;
    };
    // The duck level is bounded to 0.05…1.0 (0.01 gives 0.05, 1.4 gives 1.0) and NaN falls back to
    // 0.3.
    for (const Case& c : {Case{0.01f, 0.05f}, Case{1.4f, 1.0f}, Case{0.5f, 0.5f}, Case{kNaN, 0.3f}}) {
        SCOPED_TRACE(c.level);
        TapManagerRig rig;
        rig.addApp(10, "Call", "com.discordapp.Discord");
        rig.addApp(11, "Music", "org.example.music");
        auto& manager = rig.make();
        manager.start();
        rig.settings->setAutoDuckEnabled(true);
        rig.settings->setDuckLevel(c.level);
        manager.taps().at(10).control->recentPeak.store(0.9f);
        rig.vt.advance(ProcessTapManager::duckInterval);
        EXPECT_EQ(manager.taps().at(11).control->duckTarget.load(), c.target);
        // Switching auto-duck off releases the other taps to 1.0 at the next tick, even with no
        // quiet period.
        rig.settings->setAutoDuckEnabled(false);
        rig.vt.advance(ProcessTapManager::duckInterval);
        EXPECT_EQ(manager.taps().at(11).control->duckTarget.load(), 1.0f);
    }
}

// As Linux knows them: Flatpak ids, desktop-file ids and program names, with their variants.
TEST(ProcessTapManagerDucking, CallApplicationsAreKnownByTheirLinuxIdentities) {
    struct Case {
        std::optional<std::string> id;
        bool isCall;
    };
    // Matching is exact: a listed id is recognised, while a longer name that only starts with one,
    // an all-capitals spelling, another vendor's prefix, an empty string and no id at all are not.
    const Case cases[] = {
        {"us.zoom.Zoom", true},
        {"zoom", true},
        {"Zoom", true},
        {"zoom.real", true},
        {"com.discordapp.Discord", true},
        {"com.discordapp.DiscordCanary", true},
        {"discord", true},
        {"discord-ptb", true},
        {"com.slack.Slack", true},
        {"slack", true},
        {"teams-for-linux", true},
        {"com.github.IsmaelMartinez.teams_for_linux", true},
        {"com.skype.Client", true},
        {"skypeforlinux", true},
        {"org.signal.Signal", true},
        {"ts3client_linux_amd64", true},
        {"zoomer", false},
        {"slacker", false},
        {"ZOOM", false},
        {"org.example.zoom", false},
        {"us.zoomed", false},
        {"com.apple.FaceTime", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ProcessTapManager::isCallApplication(c.id), c.isCall) << c.id.value_or("none");
}

}  // namespace
}  // namespace tembrel
