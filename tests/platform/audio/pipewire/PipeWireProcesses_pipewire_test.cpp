// Which process a stream belongs to: what the kernel says of its client, not what the client claims.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "engine/settings/AppAudioPrefsStore.h"
#include "platform/workspace/linux/LinuxWorkspace.h"
#include "support/PipeWireRig.h"

namespace tembrel::test {
namespace {

TEST(PipeWireProcesses, AClaimedPidThatDisagreesWithThePeerIsNotTrusted) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    ChildProcess other = rig.daemon->spawn({"sleep", "60"});
    rig.ws.addRunningApplication(RunningApplication{other.pid(), "other", "org.example.other", std::nullopt});
    const auto file = rig.daemon->folder() / "claim.wav";
    writeSineWav(file, 440, kAmplitude, 60);
    ChildProcess app = rig.play(
        {"pw-play", "-P", "{ application.process.id=" + std::to_string(other.pid()) + " }", file.string()}, "player");

    EXPECT_TRUE(rig.tapped(app.pid()));
    EXPECT_FALSE(rig.isPlaying(other.pid()));
    EXPECT_FALSE(rig.manager->taps().contains(other.pid()));
}

// Runs a program the way Flatpak does: in its own mount and pid namespaces, with the
// sandbox's .flatpak-info at its root. The daemon's folder (sockets, sound files) is
// shared with it at the same path.
ChildProcess spawnSandboxed(const PipeWireDaemon& daemon, const std::string& appId,
                            const std::vector<std::string>& argv) {
    static const std::string script =
        "set -e\n"
        "app=$1; folder=$2; shift 2\n"
        "t=$folder/sandbox-$app; mkdir -p \"$t\"\n"
        "mount -t tmpfs none \"$t\"\n"
        "mkdir \"$t/upper\" \"$t/work\" \"$t/root\"\n"
        "printf '[Application]\\nname=%s\\n' \"$app\" > \"$t/upper/.flatpak-info\"\n"
        "mount -t overlay overlay -o \"lowerdir=/,upperdir=$t/upper,workdir=$t/work\" \"$t/root\"\n"
        "mount -t proc proc \"$t/root/proc\"\n"
        "mount --rbind /dev \"$t/root/dev\"\n"
        "mount --bind \"$folder\" \"$t/root$folder\"\n"
        "exec chroot \"$t/root\" \"$@\"\n";
    std::vector<std::string> command = {"unshare", "--mount", "--pid", "--fork", "sh", "-c", script, "sandbox",
                                        appId,     daemon.folder().string()};
    command.insert(command.end(), argv.begin(), argv.end());
    return daemon.spawn(command);
}

// A sandboxed application is its Flatpak, as the workspace knows it, whether it plays
// through PipeWire (its peer credentials name it; the pid it claims is the sandbox's)
// or through the Pulse server (whose clients carry the Flatpak id and the sandbox's pid).
TEST(PipeWireProcesses, ASandboxedApplicationIsTappedAsItsFlatpakWithItsStoredSettings) {
    for (const std::string player : {"pw-play", "paplay"}) {
        SCOPED_TRACE(player);
        SteadyClock clock;
        LinuxWorkspace workspace(LinuxWorkspace::Options::fromEnvironment(), clock);
        PipeWireRig rig;
        ASSERT_NE(rig.hw, nullptr);
        ChildProcess probe = spawnSandboxed(*rig.daemon, "org.example.Probe", {"true"});
        const int status = probe.wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "no namespaces to make a sandbox in";

        const std::string appId = "org.example.Sandboxed";
        AppAudioPrefsStore stored(rig.defaults);
        AppAudioPref pref;
        pref.volume = 0.5f;
        stored.setPref(pref, appId);
        rig.make(&workspace);
        MonitorRecorder speakers(*rig.daemon, "speakers");
        const auto file = rig.daemon->folder() / "sandboxed.wav";
        writeSineWav(file, 440, kAmplitude, 60);
        ChildProcess app = spawnSandboxed(*rig.daemon, appId, {player, file.string()});

        std::optional<AudioProcess> row;
        EXPECT_TRUE(rig.pumpUntil([&] {
            rig.manager->refreshProcesses();
            for (const AudioProcess& p : rig.manager->processes().value())
                if (p.bundleIdentifier == appId) row = p;
            return row.has_value();
        }));
        if (!row) continue;
        EXPECT_FLOAT_EQ(row->volume, 0.5f);
        EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
    }
}

}  // namespace
}  // namespace tembrel::test
