// Construction, the tap chain, its failures, stop and rebuild.
#include <gtest/gtest.h>

#include <functional>

#include "TapManagerRig.h"
#include "platform/audio/AudioPropertyAccess.h"
#include "platform/core/Uuid.h"

namespace tembrel {
namespace {

using test::TapManagerRig;

TEST(ProcessTapManagerConstruction, DropsStoredWebKitHelpersOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> pinned, order;
        std::vector<std::string> pinnedAfter, orderAfter;
    };
    // Stored ids starting with the helper prefix are removed from both lists; when a list loses
    // one, its duplicates go too, and a list without one is not rewritten and keeps its
    // duplicates. The prefix is case-sensitive and ends in a dot, since a name that merely
    // continues it is kept.
    const Case cases[] = {
        {"helpers removed, duplicates dropped with them",
         {"com.apple.WebKit.GPU", "a.b", "a.b"},
         {"x", "com.apple.WebKit.Networking", "y"},
         {"a.b"},
         {"x", "y"}},
        {"nothing written without a helper", {"a.b", "a.b"}, {"x", "x"}, {"a.b", "a.b"}, {"x", "x"}},
        {"only the prefix counts", {"com.apple.WebKitX", "com.apple.webkit.GPU"}, {}, {"com.apple.WebKitX", "com.apple.webkit.GPU"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TapManagerRig rig;
        rig.storeTexts(ProcessTapManager::pinnedKey, c.pinned);
        rig.storeTexts(ProcessTapManager::orderKey, c.order);
        rig.make();
        EXPECT_EQ(rig.storedTexts(ProcessTapManager::pinnedKey), c.pinnedAfter);
        EXPECT_EQ(rig.storedTexts(ProcessTapManager::orderKey), c.orderAfter);
        // Construction taps nothing; only start or a refresh does.
        EXPECT_TRUE(rig.manager->taps().empty());
    }
}

TEST(ProcessTapManagerTaps, BuildsTheChainWithTheSevenKeyAggregate) {
    TapManagerRig rig;
    const AudioObjectID music = rig.addApp(420, "Music", "org.example.music");
    rig.addApp(430, "Radio", "org.example.radio");
    rig.make().start();

    ASSERT_EQ(rig.tappedPIDs(), (std::vector<std::int32_t>{420, 430}));
    const TappedProcess& tap = rig.manager->taps().at(420);
    EXPECT_EQ(tap.bundleID, "org.example.music");
    ASSERT_TRUE(tap.ioProcID.has_value());

    // The tap is private, made on the process object found for pid 420, and uses the
    // muted-when-tapped behaviour.
    const auto tapDescription = rig.hw.tapDescription(tap.tapID);
    ASSERT_TRUE(tapDescription.has_value());
    EXPECT_EQ(tapDescription->process, music);
    EXPECT_TRUE(tapDescription->isPrivate);
    EXPECT_EQ(tapDescription->muteBehavior, TapMuteBehavior::mutedWhenTapped);

    // The seven aggregate properties checked below: name, a fresh UUID as uid, the current output
    // as main sub-device, private, tap auto-start, the one sub-device and the one tap UUID.
    const auto aggregate = rig.hw.aggregateDescription(tap.aggregateDeviceID);
    ASSERT_TRUE(aggregate.has_value());
    EXPECT_EQ(aggregate->name, "Tembrel \u2013 Music");
    EXPECT_TRUE(Uuid::parse(aggregate->uid).has_value());
    EXPECT_EQ(aggregate->mainSubDeviceUID, "speakers");
    EXPECT_TRUE(aggregate->isPrivate);
    EXPECT_TRUE(aggregate->tapAutoStart);
    EXPECT_EQ(aggregate->subDeviceUIDs, std::vector<std::string>{"speakers"});
    EXPECT_EQ(aggregate->tapUUIDs, std::vector<std::string>{tapDescription->uuid});

    // Each aggregate gets a fresh identity.
    const auto other = rig.hw.aggregateDescription(rig.manager->taps().at(430).aggregateDeviceID);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other->uid, aggregate->uid);
    // Two tapped processes give two of each counted object, apart from listeners, whose count is
    // taken as it is.
    EXPECT_EQ(rig.hw.liveObjects(), (SimObjectCounts{2, 2, 2, 2, rig.hw.liveObjects().listeners}));
    EXPECT_TRUE(rig.errors().empty());
}

TEST(ProcessTapManagerTaps, ControlBlockStartsFromTheStoredPreferenceAtTheAggregateRate) {
    struct Case {
        const char* what;
        double deviceRate;
        bool rateReadFails;
        double expectedRate;
    };
    // The aggregate's nominal rate is used when it reads as a non-zero value; a rate of 0 or a
    // failed read falls back to 48000.
    const Case cases[] = {
        {"the aggregate's rate", 44100, false, 44100},
        {"a rate of 0", 0, false, 48000},
        {"a failed read", 44100, true, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TapManagerRig rig;
        // With the speakers gone, the only output is the dac at the case's rate.
        rig.hw.removeDevice(rig.speakers);
        rig.addDevice("dac", 64, kTransportUSB, c.deviceRate);
        rig.addApp(420, "Music", "org.example.music");
        AppAudioPref pref;
        pref.volume = 0.4f;
        pref.isMuted = true;
        pref.eq = {6, 0, 0};
        AppAudioPrefsStore(rig.defaults).setPref(pref, "org.example.music");
        auto& manager = rig.make();
        // Injected after construction, so the failure hits only the reads that the refresh makes.
        if (c.rateReadFails) rig.hw.failProperty(kNominalSampleRateProperty, kAudioUnspecifiedError);
        manager.refreshProcesses();
        ASSERT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
        const TapControl& control = *manager.taps().at(420).control;
        EXPECT_EQ(control.sampleRate, c.expectedRate);
        EXPECT_EQ(control.gain.load(), 0.4f);
        EXPECT_TRUE(control.isMuted.load());
        EXPECT_TRUE(control.eqEnabled.load());
    }
}

TEST(ProcessTapManagerTaps, EachFailureLeavesNothingBehindAndIsRetriedByTheNextRefresh) {
    struct Case {
        const char* what;
        std::function<void(TapManagerRig&)> inject;
        const char* message;
    };
    // One failure per step of the chain, in the order the chain is built; the I/O proc and device
    // start failures share one message.
    const Case cases[] = {
        {"target device without a UID",
         [](TapManagerRig& r) { r.hw.failProperty(kDeviceUIDProperty, kAudioUnspecifiedError, r.speakers); },
         "No target output device available \u2014 skipping tap for Music"},
        {"process object not found",
         [](TapManagerRig& r) { r.hw.failProperty(kTranslatePIDToProcessProperty, kAudioBadObject); },
         "Could not resolve process object for Music"},
        {"tap refused", [](TapManagerRig& r) { r.hw.failNext(SimCall::createProcessTap, kAudioUnspecifiedError); },
         "Failed to create tap for Music"},
        {"aggregate refused",
         [](TapManagerRig& r) { r.hw.failNext(SimCall::createAggregateDevice, kAudioUnspecifiedError); },
         "Failed to create aggregate device for Music"},
        {"aggregate never alive", [](TapManagerRig& r) { r.hw.setAggregateAliveDelay(std::nullopt); },
         "Aggregate device never became ready for Music"},
        {"I/O proc refused", [](TapManagerRig& r) { r.hw.failNext(SimCall::createIOProcID, kAudioUnspecifiedError); },
         "IOProc failed to start for Music \u2014 tearing down tap so audio isn't silently lost"},
        {"device start refused", [](TapManagerRig& r) { r.hw.failNext(SimCall::deviceStart, kAudioDeviceUnavailable); },
         "IOProc failed to start for Music \u2014 tearing down tap so audio isn't silently lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TapManagerRig rig;
        rig.addApp(420, "Music", "org.example.music");
        auto& manager = rig.make();
        // Counts taken before start, so every case can show that a failed chain leaves no object
        // behind.
        const SimObjectCounts before = rig.hw.liveObjects();
        c.inject(rig);
        manager.start();

        EXPECT_TRUE(manager.taps().empty());
        // A process whose chain failed gets no row.
        EXPECT_TRUE(manager.processes().value().empty());
        EXPECT_EQ(rig.hw.liveObjects(), before);
        EXPECT_TRUE(rig.hw.aggregateDevices().empty());
        EXPECT_EQ(rig.errors(), std::vector<std::string>{c.message});

        rig.hw.clearFailures();
        // The never-ready case changes the alive delay rather than injecting a failure, so the
        // delay is set back separately here.
        rig.hw.setAggregateAliveDelay(Duration{0});
        rig.vt.advance(ProcessTapManager::refreshInterval);
        EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
        EXPECT_EQ(rig.rowIDs(), std::vector<std::int32_t>{420});
    }
}

TEST(ProcessTapManagerTaps, ASecondCreateForATappedPidKeepsTheFirstChainInControl) {
    TapManagerRig rig;
    rig.addApp(420, "Music", "org.example.music");
    auto& manager = rig.make();
    const SimObjectCounts idle = rig.hw.liveObjects();
    manager.start();
    ASSERT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
    const TappedProcess first = manager.taps().at(420);

    // The pid is already tapped, so this call keeps the existing chain: no second aggregate or
    // tap, and the same control pointer.
    manager.createTap(420, "Music", std::string("org.example.music"));
    EXPECT_EQ(rig.hw.liveObjects().aggregates, 1u) << "no second chain";
    EXPECT_EQ(rig.hw.liveObjects().taps, 1u);
    EXPECT_EQ(manager.taps().at(420).aggregateDeviceID, first.aggregateDeviceID);
    EXPECT_EQ(manager.taps().at(420).control, first.control);

    // The one chain obeys the controls and goes with stop().
    manager.setMuted(true, 420);
    EXPECT_TRUE(first.control->isMuted.load());
    manager.stop();
    EXPECT_EQ(rig.hw.liveObjects(), idle);
}

TEST(ProcessTapManagerTaps, NoTargetDeviceRevertsTheSelection) {
    TapManagerRig rig;
    rig.addApp(420, "Music", "org.example.music");
    auto& manager = rig.make();
    rig.devices->setSelectedDeviceUID("speakers");
    // Without a UID for the speakers there is no target device, so the selected device UID is
    // reset to none.
    rig.hw.failProperty(kDeviceUIDProperty, kAudioUnspecifiedError, rig.speakers);
    manager.refreshProcesses();
    EXPECT_TRUE(manager.taps().empty());
    EXPECT_EQ(rig.devices->selectedDeviceUID().value(), std::nullopt);
}

TEST(ProcessTapManagerTaps, AggregateAliveOnlyAfterTheTimeoutIsAbandonedAtOneSecond) {
    TapManagerRig rig;
    rig.addApp(420, "Music", "org.example.music");
    auto& manager = rig.make();
    // Ready only after 1.2 s, past the one-second wait, so creation is abandoned and the aggregate
    // destroyed.
    rig.hw.setAggregateAliveDelay(seconds(1.2));
    const double started = rig.vt.now();
    manager.refreshProcesses();
    const double waited = rig.vt.now() - started;
    EXPECT_GE(waited, 1.0);
    // The wait is measured on the virtual clock, so the 0.021 margin bounds the spacing between
    // readiness polls.
    EXPECT_LT(waited, 1.0 + 0.021);  // one poll past the deadline at most
    EXPECT_TRUE(manager.taps().empty());
    EXPECT_EQ(rig.hw.liveObjects().aggregates, 0u);
    EXPECT_EQ(rig.errors(), std::vector<std::string>{"Aggregate device never became ready for Music"});

    // Ready well within the wait: tapped by the next refresh after a few polls.
    rig.hw.setAggregateAliveDelay(seconds(0.1));
    const double second = rig.vt.now();
    manager.refreshProcesses();
    EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
    EXPECT_NEAR(rig.vt.now() - second, 0.1, 0.021);
}

TEST(ProcessTapManagerTaps, UnavailableStoredDeviceFallsBackToTheTargetAndKeepsThePreference) {
    TapManagerRig rig;
    rig.addApp(420, "Music", "org.example.music");
    AppAudioPref pref;
    pref.outputDeviceUID = "gone";
    AppAudioPrefsStore(rig.defaults).setPref(pref, "org.example.music");
    auto& manager = rig.make();
    manager.refreshProcesses();
    ASSERT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
    // The stored device "gone" is not available, so the tap falls back to the speakers while the
    // preference still names "gone".
    EXPECT_EQ(rig.hw.aggregateDescription(manager.taps().at(420).aggregateDeviceID)->mainSubDeviceUID, "speakers");
    EXPECT_EQ(manager.prefsStore().pref(std::string("org.example.music")).outputDeviceUID, "gone");
}

TEST(ProcessTapManagerLifecycle, StopLeavesNothingRunningAndNoTimerFiresAfterwards) {
    TapManagerRig rig;
    const AudioObjectID music = rig.addApp(420, "Music", "org.example.music");
    rig.addApp(430, "Radio", "org.example.radio");
    auto& manager = rig.make();
    const SimObjectCounts idle = rig.hw.liveObjects();
    manager.start();
    ASSERT_EQ(manager.taps().size(), 2u);
    manager.taps().at(420).control->recentPeak.store(0.5f);

    manager.stop();
    EXPECT_TRUE(manager.taps().empty());
    EXPECT_EQ(rig.hw.liveObjects(), idle);
    // stop releases every chain object back to the idle counts but does not clear the rows.
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{420, 430}));  // rows are left as they are

    // Neither timer runs: a new player is not tapped, the process exit has nothing to tear down.
    rig.addApp(440, "News", "org.example.news");
    rig.hw.removeProcess(music);
    rig.ws.removeRunningApplication(420);
    // Ten seconds pass many refresh intervals, so a refresh timer still running would tap News or
    // drop Music's row.
    rig.vt.advance(10);
    EXPECT_TRUE(manager.taps().empty());
    EXPECT_EQ(rig.hw.liveObjects(), idle);
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{420, 430}));
}

TEST(ProcessTapManagerLifecycle, StartingTwiceLeavesNoTimerRunningAfterStop) {
    TapManagerRig rig;
    rig.addApp(420, "Music", "org.example.music");
    auto& manager = rig.make();
    const SimObjectCounts idle = rig.hw.liveObjects();
    manager.start();
    // A second start must not add a second chain or a second refresh timer.
    manager.start();
    EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
    EXPECT_EQ(rig.hw.liveObjects().aggregates, 1u);

    manager.stop();
    EXPECT_EQ(rig.hw.liveObjects(), idle);
    rig.vt.advance(10);  // an orphaned refresh timer would tap Music again
    EXPECT_TRUE(manager.taps().empty());
    EXPECT_EQ(rig.hw.liveObjects(), idle);

    // Stopped, it can start again.
    manager.start();
    EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
    manager.stop();
    EXPECT_EQ(rig.hw.liveObjects(), idle);
}

TEST(ProcessTapManagerLifecycle, TimersDoNothingOnceTheManagerIsGone) {
    TapManagerRig rig;
    rig.addApp(420, "Music", "org.example.music");
    // Counts taken after make, so whatever construction creates is part of the idle baseline.
    const SimObjectCounts idle = [&] {
        rig.make();
        return rig.hw.liveObjects();
    }();
    rig.manager->start();
    rig.manager.reset();
    EXPECT_EQ(rig.hw.liveObjects(), idle);  // released with its owner
    // Timers scheduled before the reset fire here and must touch nothing.
    rig.vt.advance(5);
    EXPECT_EQ(rig.hw.liveObjects(), idle);
}

TEST(ProcessTapManagerLifecycle, RebuildRetapsOnlyWhatPlaysNow) {
    TapManagerRig rig;
    rig.addApp(420, "Music", "org.example.music");
    const AudioObjectID radio = rig.addApp(430, "Radio", "org.example.radio");
    auto& manager = rig.make();
    manager.start();
    ASSERT_EQ(rig.tappedPIDs(), (std::vector<std::int32_t>{420, 430}));
    const AudioObjectID oldAggregate = manager.taps().at(420).aggregateDeviceID;

    rig.hw.setProcessPlaying(radio, false);
    rig.vt.advance(ProcessTapManager::refreshInterval);
    // A silent process stays tapped and listed across a refresh.
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{420, 430}));  // silent but still tapped and listed

    // rebuildAllTaps tears every chain down and taps only the processes playing now, so Music gets
    // a new aggregate and Radio loses its tap and row.
    manager.rebuildAllTaps();
    EXPECT_EQ(rig.tappedPIDs(), std::vector<std::int32_t>{420});
    EXPECT_EQ(rig.rowIDs(), std::vector<std::int32_t>{420});
    EXPECT_NE(manager.taps().at(420).aggregateDeviceID, oldAggregate);
    EXPECT_EQ(rig.hw.liveObjects().aggregates, 1u);
}

}  // namespace
}  // namespace tembrel
