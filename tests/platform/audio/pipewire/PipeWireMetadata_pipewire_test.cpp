// The "default" metadata when the daemon stops passing its changes on: a client that binds it
// while the session manager is busy and is gone before that answers leaves every client bound
// before hearing no change again (seen with PipeWire 0.3.65; players reconnecting after a
// daemon restart do it). Fresh bindings still read every entry.
#include <gtest/gtest.h>

#include <signal.h>

#include <iostream>

#include "engine/devices/HardwareServices.h"
#include "support/OutsideMixer.h"
#include "support/PipeWireRig.h"
#include "support/TextFiles.h"

namespace tembrel::test {
namespace {

void pumpFor(PipeWireRig& rig, std::chrono::milliseconds span) {
    const TimePoint until = rig.clock.now() + span;
    rig.pumpUntil([&] { return rig.clock.now() >= until; }, span + std::chrono::seconds(1));
}

// A client binds the "default" metadata while the session manager is stopped and is killed
// before it answers; then the session manager goes on.
::testing::AssertionResult deafen(PipeWireRig& rig) {
    const PipeWireDaemon& daemon = *rig.daemon;
    const pid_t manager = daemon.sessionManager();
    if (manager <= 0) return ::testing::AssertionFailure() << "no session manager";
    ::kill(manager, SIGSTOP);
    const auto found = daemon.folder() / "binder.txt";
    ChildProcess binder = daemon.spawn({"pw-metadata", "-m"}, found);
    // It says so as it binds; a moment later the request has left.
    const bool bound = rig.pumpUntil([&] { return readText(found).find("Found") != std::string::npos; });
    pumpFor(rig, std::chrono::milliseconds(300));
    binder.stop(SIGKILL);
    pumpFor(rig, std::chrono::milliseconds(100));
    ::kill(manager, SIGCONT);
    if (!bound) return ::testing::AssertionFailure() << "the binder found no metadata";
    return ::testing::AssertionSuccess();
}

// After that, the user picks another default sink and another mixer moves a tapped application:
// the program follows both within a few seconds, though the daemon passes neither on to it.
// An application on Auto goes to the new default; a muted one moved out is put back.
TEST(PipeWireMetadata, ChangesTheDaemonStopsPassingOnAreFollowedStill) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    RebuildOnChange changes(rig);
    const AudioObjectID headphonesID = *rig.device("headphones");
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    ChildProcess music = rig.startPlayer("music");
    ASSERT_TRUE(rig.tapped(music.pid()));
    rig.manager->setVolume(music.pid(), 0.5f);
    ChildProcess muted = rig.startPlayer("muted", "Game");
    ASSERT_TRUE(rig.tapped(muted.pid()));
    rig.manager->setMuted(true, muted.pid());
    ASSERT_TRUE(settles(speakers, kFullLevel * 0.5));
    ASSERT_TRUE(settles(headphones, 0));

    // A client bound before, as we are: it shows whether the daemon still passes changes on.
    const auto earlier = rig.daemon->folder() / "earlier.txt";
    ChildProcess monitor = rig.daemon->spawn({"pw-metadata", "-m"}, earlier);
    ASSERT_TRUE(rig.pumpUntil([&] { return readText(earlier).find("default.audio.sink") != std::string::npos; }));
    ASSERT_TRUE(deafen(rig));
    pumpFor(rig, std::chrono::milliseconds(500));

    // The user's choice, made as the daemon's own tool makes it.
    const TimePoint chosen = rig.clock.now();
    rig.daemon->run({"pw-metadata", "0", "default.configured.audio.sink", R"({"name":"headphones"})",
                     "Spa:String:JSON"});
    ASSERT_TRUE(rig.pumpUntil([&] {
        return rig.daemon->run({"pw-metadata", "0", "default.audio.sink"}).find("headphones") != std::string::npos;
    }));
    // The daemon is in the state this is about: the earlier client heard nothing of it.
    ASSERT_EQ(readText(earlier).find("headphones"), std::string::npos) << readText(earlier);

    const bool followed = rig.pumpUntil([&] {
        return readSystemDefaultDevice(*rig.hw, kDefaultOutputDeviceProperty) == headphonesID;
    }, std::chrono::seconds(5));
    const double took = std::chrono::duration<double>(rig.clock.now() - chosen).count();
    EXPECT_TRUE(followed) << "the default output as the program reads it is still the speakers " << took
                          << " s after the change";
    std::cout << "default sink followed " << took << " s after the change\n";
    // The application on Auto follows it.
    EXPECT_TRUE(rig.pumpUntil([&] { return changes.rebuilds > 0; }, std::chrono::seconds(2)));
    EXPECT_TRUE(rig.tapped(music.pid()));
    EXPECT_TRUE(settles(headphones, kFullLevel * 0.5));
    EXPECT_TRUE(settles(speakers, 0));

    // Another mixer moves the muted application to the sink the other one does not play on.
    ASSERT_TRUE(rig.tapped(muted.pid()));
    OutsideMixer mixer(*rig.daemon, Mixer::native);
    ASSERT_TRUE(rig.pumpUntil([&] { return mixer.find(muted.pid()); }));
    const MonitorRecorder& away = followed ? speakers : headphones;
    mixer.moveTo(followed ? "speakers" : "headphones");
    pumpFor(rig, std::chrono::seconds(3));
    const double out = MonitorRecorder::rms(away.leftChannel(away.frames(), 2 * kRate));
    EXPECT_LT(out, 1e-3) << "the moved application is heard";
}

}  // namespace
}  // namespace tembrel::test
