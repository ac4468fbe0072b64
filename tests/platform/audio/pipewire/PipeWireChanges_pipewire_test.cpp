// A sink removed, the default changed elsewhere, the daemon restarted: no crash, taps rebuilt, nothing silent.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>

#include "support/BackgroundWork.h"
#include "support/PipeWireRig.h"

namespace tembrel::test {
namespace {

// Taps at half gain; succeeds once the level is heard on the sink.
::testing::AssertionResult tappedAtHalf(PipeWireRig& rig, pid_t pid, const MonitorRecorder& sink) {
    if (!rig.tapped(pid)) return ::testing::AssertionFailure() << "not tapped";
    rig.manager->setVolume(pid, 0.5f);
    double level = 0;
    if (!sink.settlesAt(kHalfLevel, level)) return ::testing::AssertionFailure() << "level " << level;
    return ::testing::AssertionSuccess();
}

TEST(PipeWireChanges, RemovingTheTapsSinkKeepsItPlayingOnTheDefaultAndTheRebuildRetargetsIt) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    const std::string module =
        rig.daemon->run({"pactl", "load-module", "module-null-sink", "sink_name=extra"});
    rig.make();
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.device("extra").has_value(); }));
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = rig.startPlayer("player");
    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setOutputDevice(std::string("extra"), app.pid());
    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setVolume(app.pid(), 0.5f);
    double silent = 1;
    ASSERT_TRUE(speakers.settlesAt(0, silent)) << silent;

    // Without the engine: the playback stream falls back to the default sink.
    rig.daemon->run({"pactl", "unload-module", module.substr(0, module.find('\n'))});
    ASSERT_TRUE(rig.pumpUntil([&] { return !rig.devices->isDeviceAvailable("extra"); }));
    double level = 0;
    EXPECT_TRUE(speakers.settlesAt(kHalfLevel, level)) << level;

    // The rebuild taps it again on the target device.
    rig.manager->rebuildAllTaps();
    EXPECT_TRUE(tappedAtHalf(rig, app.pid(), speakers));
}

// Whether the player's output has a link straight to the sink's input.
bool linkedStraight(PipeWireRig& rig, const std::string& sink) {
    const std::string links = rig.daemon->run({"pw-link", "--links", "--output"});
    std::istringstream lines(links);
    std::string line;
    bool inPlayer = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != ' ') inPlayer = line.rfind("pw-play:", 0) == 0;
        else if (inPlayer && line.find("|-> " + sink + ":") != std::string::npos) return true;
    }
    return false;
}

// A link left from a tapped stream straight to a sink (the session manager can leave
// one when a tap is replaced while it is still linking) would play it twice: it goes.
TEST(PipeWireChanges, ALinkFromATappedStreamStraightToASinkIsRemoved) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = rig.startPlayer("player");
    ASSERT_TRUE(tappedAtHalf(rig, app.pid(), speakers));
    ASSERT_FALSE(linkedStraight(rig, "speakers"));

    for (const std::string channel : {"FL", "FR"})
        rig.daemon->run({"pw-link", "pw-play:output_" + channel, "speakers:playback_" + channel});
    EXPECT_TRUE(rig.pumpUntil([&] { return !linkedStraight(rig, "speakers"); }, std::chrono::seconds(5)));
    double level = 0;
    EXPECT_TRUE(speakers.settlesAt(kHalfLevel, level)) << level;
}

TEST(PipeWireChanges, ADefaultChangedElsewhereIsFollowedByTheRebuild) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    RebuildOnChange delegate(rig);
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    ChildProcess app = rig.startPlayer("player");
    ASSERT_TRUE(tappedAtHalf(rig, app.pid(), speakers));

    rig.daemon->run({"pactl", "set-default-sink", "headphones"});
    ASSERT_TRUE(rig.pumpUntil([&] { return delegate.rebuilds > 0; }));
    EXPECT_TRUE(tappedAtHalf(rig, app.pid(), headphones));
    double silent = 1;
    EXPECT_TRUE(speakers.settlesAt(0, silent)) << silent;
}

// A restart is not the devices being unplugged and plugged in again: with the
// Bluetooth switch on, and whether the taps follow the default or a chosen device,
// the list never empties, nothing is switched to the Bluetooth sink, and the
// application, playing again once the daemon is back, is tapped again on the sink it used.
TEST(PipeWireChanges, ADaemonRestartIsSurvivedAndTheTapsAreRebuiltWhereTheyWere) {
    const std::optional<std::string> followingTheDefault, chosen = "speakers";
    for (const std::optional<std::string>& selected : {followingTheDefault, chosen}) {
        SCOPED_TRACE(selected.value_or("following the default"));
        PipeWireRig rig;
        ASSERT_NE(rig.hw, nullptr);
        rig.make();
        ASSERT_TRUE(rig.devices->autoSwitchToBluetooth().value());
        if (selected) rig.devices->setSelectedDeviceUID(selected);
        RebuildOnChange delegate(rig);
        bool listEmptied = false;
        Cancellable lists = rig.devices->availableDevices().publisher().sink(
            [&](const std::vector<OutputDevice>& list) { listEmptied = listEmptied || list.empty(); });
        ChildProcess app = rig.startReplayingPlayer("again");
        {
            MonitorRecorder speakers(*rig.daemon, "speakers");
            ASSERT_TRUE(tappedAtHalf(rig, app.pid(), speakers));
            // The recorder goes with the daemon; the engine's loop runs meanwhile.
            BackgroundWork restart([&] { rig.daemon->restart(); });
            const bool back = rig.pumpUntil([&] { return restart.done() && rig.hw->isConnected(); },
                                            daemonReadyLimit + std::chrono::seconds(15));
            ASSERT_EQ(restart.finish(), "");
            ASSERT_TRUE(back);
        }
        EXPECT_TRUE(rig.hw->canCaptureOtherApplications());
        MonitorRecorder speakers(*rig.daemon, "speakers");
        auto tappedAlive = [&] {
            rig.manager->refreshProcesses();
            auto tap = rig.manager->taps().find(app.pid());
            std::uint32_t alive = 0;
            return tap != rig.manager->taps().end() &&
                   readUInt32(*rig.hw, tap->second.aggregateDeviceID, {kDeviceIsAliveProperty}, alive) == kAudioOK &&
                   alive != 0;
        };
        EXPECT_TRUE(rig.pumpUntil(tappedAlive, std::chrono::seconds(20)));
        EXPECT_TRUE(settles(speakers, kHalfLevel));
        EXPECT_EQ(rig.devices->selectedDeviceUID().value(), selected);
        EXPECT_EQ(rig.defaults.textValue("Tembrel.selectedOutputDeviceUID"), selected);
        EXPECT_FALSE(listEmptied);
    }
}

// A daemon that stays away: its devices stay listed, not alive, however long it is
// away; when it is back, so are they, and one it did not bring back goes a few seconds later.
TEST(PipeWireChanges, TheDevicesOfADaemonThatStaysAwayStayListedUntilItIsBack) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.daemon->run({"pactl", "load-module", "module-null-sink", "sink_name=extra"});
    rig.make();
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.devices->isDeviceAvailable("extra"); }));
    const AudioObjectID speakers = *rig.device("speakers");
    const AudioObjectID extra = *rig.device("extra");
    auto alive = [&](AudioObjectID device) {
        std::uint32_t flag = 2;
        return readUInt32(*rig.hw, device, {kDeviceIsAliveProperty}, flag) == kAudioOK ? flag : 2;
    };
    ASSERT_EQ(alive(speakers), 1u);

    rig.daemon->stop();
    ASSERT_TRUE(rig.pumpUntil([&] { return !rig.hw->isConnected(); }));
    EXPECT_EQ(alive(speakers), 0u);
    rig.pumpUntil([] { return false; }, std::chrono::seconds(PipeWireAudioHardware::kRetainedDevicesSeconds + 1));
    EXPECT_EQ(rig.device("speakers"), speakers);
    EXPECT_EQ(alive(speakers), 0u);
    EXPECT_TRUE(rig.devices->isDeviceAvailable("speakers"));
    EXPECT_TRUE(rig.devices->isDeviceAvailable("extra"));

    rig.daemon->start();
    EXPECT_TRUE(rig.pumpUntil([&] { return alive(speakers) == 1; }));
    const TimePoint back = rig.clock.now();
    EXPECT_EQ(rig.device("speakers"), speakers);
    EXPECT_EQ(alive(extra), 0u);  // a module loaded at run time is not loaded again
    ASSERT_TRUE(rig.pumpUntil([&] { return !rig.devices->isDeviceAvailable("extra"); }, std::chrono::seconds(15)));
    EXPECT_GE(toSeconds(rig.clock.now() - back), PipeWireAudioHardware::kRetainedDevicesSeconds - 1);
    EXPECT_TRUE(rig.devices->isDeviceAvailable("speakers"));
}

}  // namespace
}  // namespace tembrel::test
