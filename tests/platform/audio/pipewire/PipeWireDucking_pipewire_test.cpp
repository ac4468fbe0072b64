// Call ducking on a real graph: a call application is recognised by the name Linux knows it by.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/settings/AppAudioPrefsStore.h"
#include "platform/workspace/linux/LinuxWorkspace.h"
#include "support/PipeWireRig.h"

namespace tembrel::test {
namespace {

namespace fs = std::filesystem;

// A player started as "discord" (a link to PipeWire's player, as the workspace sees a
// program by the name it runs as) ducks a music player while it is heard; once it has
// been quiet for the hold time, the music comes back to full level.
TEST(PipeWireDucking, APlayerKnownAsALinuxCallAppDucksTheMusicAndLetsItGo) {
    SteadyClock clock;
    LinuxWorkspace workspace(LinuxWorkspace::Options::fromEnvironment(), clock);
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    // The call plays on the headphones, so the speakers' monitor hears the music alone.
    AppAudioPrefsStore stored(rig.defaults);
    AppAudioPref onHeadphones;
    onHeadphones.outputDeviceUID = "headphones";
    stored.setPref(onHeadphones, "discord");
    ProcessTapManager& manager = rig.make(&workspace);
    rig.settings->setAutoDuckEnabled(true);
    const float duckLevel = 0.3f;
    rig.settings->setDuckLevel(duckLevel);
    manager.start();

    MonitorRecorder speakers(*rig.daemon, "speakers");
    const fs::path folder = rig.daemon->folder();
    writeSineWav(folder / "music.wav", 440, kAmplitude, 60);
    writeSineWav(folder / "voice.wav", 330, kAmplitude, 60);
    ChildProcess music = rig.daemon->spawn({"pw-play", (folder / "music.wav").string()});
    ASSERT_TRUE(rig.tapped(music.pid()));
    EXPECT_TRUE(settles(speakers, kFullLevel));

    fs::create_symlink("/usr/bin/pw-cat", folder / "discord");
    // PipeWire's player tells playing from recording by its name: this one is told.
    ChildProcess call =
        rig.daemon->spawn({(folder / "discord").string(), "--playback", (folder / "voice.wav").string()});
    ASSERT_TRUE(rig.tapped(call.pid()));
    bool known = false;
    for (const AudioProcess& p : manager.processes().value())
        if (p.id == call.pid()) known = p.bundleIdentifier == "discord";
    EXPECT_TRUE(known) << "the call player is not known as discord";

    // The loop turns while the level is read, so that the ducking tick runs.
    auto reaches = [&](double expected) {
        double level = 0;
        const bool reached = rig.pumpUntil(
            [&] {
                level = speakers.nextLevel(0.2, 0);
                return std::fabs(level - expected) <= expected * 0.03;
            },
            std::chrono::seconds(8));
        return reached ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << "level " << level << ", expected " << expected;
    };
    EXPECT_TRUE(reaches(kFullLevel * static_cast<double>(duckLevel)));

    call.stop();
    EXPECT_TRUE(reaches(kFullLevel));
}

}  // namespace
}  // namespace tembrel::test
