// A sink removed, the default changed elsewhere, the daemon restarted: no crash, taps rebuilt, nothing silent.
#include <gtest/gtest.h>

#include "PipeWireRig.h"

namespace tembrel::test {
namespace {

constexpr float kAmplitude = 0.4f;
const double kHalfLevel = static_cast<double>(kAmplitude) / std::sqrt(2.0) * 0.5;

bool near(double level, double expected) { return std::fabs(level - expected) <= expected * 0.01; }

// The application delegate's device pipelines, reduced to what the engine needs here:
// a rebuild when the set of devices or the default output changes.
struct RebuildOnChange {
    PipeWireRig& rig;
    PropertyListenerToken devices = kNoListener;
    PropertyListenerToken defaultOutput = kNoListener;
    int rebuilds = 0;

    explicit RebuildOnChange(PipeWireRig& r) : rig(r) {
        auto rebuild = [this](std::span<const PropertyAddress>) {
            ++rebuilds;
            rig.manager->rebuildAllTaps();
        };
        rig.hw->addPropertyListener(kSystemObject, {kDevicesProperty}, rebuild, devices);
        rig.hw->addPropertyListener(kSystemObject, {kDefaultOutputDeviceProperty}, rebuild, defaultOutput);
    }
    ~RebuildOnChange() {
        rig.hw->removePropertyListener(kSystemObject, {kDevicesProperty}, devices);
        rig.hw->removePropertyListener(kSystemObject, {kDefaultOutputDeviceProperty}, defaultOutput);
    }
};

ChildProcess startPlayer(PipeWireRig& rig, const std::string& name) {
    const auto file = rig.daemon->folder() / (name + ".wav");
    writeSineWav(file, 440, kAmplitude, 60);
    return rig.play({"pw-play", file.string()}, name);
}

// Taps at half gain; true once the level is heard on the sink.
bool tappedAtHalf(PipeWireRig& rig, pid_t pid, const MonitorRecorder& sink) {
    if (!rig.tapped(pid)) return false;
    rig.manager->setVolume(pid, 0.5f);
    return near(sink.nextLevel(), kHalfLevel);
}

TEST(PipeWireChanges, RemovingTheTapsSinkKeepsItPlayingOnTheDefaultAndTheRebuildRetargetsIt) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    const std::string module =
        rig.daemon->run({"pactl", "load-module", "module-null-sink", "sink_name=extra"});
    rig.make();
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.device("extra").has_value(); }));
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = startPlayer(rig, "player");
    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setOutputDevice(std::string("extra"), app.pid());
    ASSERT_TRUE(rig.tapped(app.pid()));
    rig.manager->setVolume(app.pid(), 0.5f);
    ASSERT_LT(speakers.nextLevel(), 1e-4);

    // Without the engine: the playback stream falls back to the default sink.
    rig.daemon->run({"pactl", "unload-module", module.substr(0, module.find('\n'))});
    ASSERT_TRUE(rig.pumpUntil([&] { return !rig.devices->isDeviceAvailable("extra"); }));
    EXPECT_TRUE(near(speakers.nextLevel(0.3, 0.3), kHalfLevel));

    // The rebuild taps it again on the target device.
    rig.manager->rebuildAllTaps();
    EXPECT_TRUE(tappedAtHalf(rig, app.pid(), speakers));
}

TEST(PipeWireChanges, ADefaultChangedElsewhereIsFollowedByTheRebuild) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    RebuildOnChange delegate(rig);
    MonitorRecorder speakers(*rig.daemon, "speakers");
    MonitorRecorder headphones(*rig.daemon, "headphones");
    ChildProcess app = startPlayer(rig, "player");
    ASSERT_TRUE(tappedAtHalf(rig, app.pid(), speakers));

    rig.daemon->run({"pactl", "set-default-sink", "headphones"});
    ASSERT_TRUE(rig.pumpUntil([&] { return delegate.rebuilds > 0; }));
    EXPECT_TRUE(tappedAtHalf(rig, app.pid(), headphones));
    EXPECT_LT(speakers.nextLevel(), 1e-4);
}

TEST(PipeWireChanges, ADaemonRestartIsSurvivedAndTheTapsAreRebuilt) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    RebuildOnChange delegate(rig);
    {
        MonitorRecorder speakers(*rig.daemon, "speakers");
        ChildProcess app = startPlayer(rig, "before");
        ASSERT_TRUE(tappedAtHalf(rig, app.pid(), speakers));
        rig.daemon->restart();  // the player and the recorder go with the daemon
    }
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.hw->isConnected() && rig.device("speakers").has_value(); },
                              std::chrono::seconds(10)));
    EXPECT_TRUE(rig.manager->taps().empty());
    EXPECT_TRUE(rig.hw->canCaptureOtherApplications());

    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess app = startPlayer(rig, "after");
    EXPECT_TRUE(tappedAtHalf(rig, app.pid(), speakers));
}

}  // namespace
}  // namespace tembrel::test
