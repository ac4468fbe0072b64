// Streams that pause, resume, or ask not to be moved.
#include <gtest/gtest.h>

// libpipewire's macros and SPA's headers use C casts and partial initializers.
// The pw_*/spa_* macros used throughout this file need these.
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <csignal>

#include "support/PipeWireRig.h"

namespace tembrel::test {
namespace {

// A player that pauses its stream on SIGUSR1 and resumes it on SIGUSR2, as a
// media player's pause button does (pipewire's own tools cannot pause), and opens
// a second stream on SIGHUP. It is this test binary run again (see the disabled
// test below).
ChildProcess startPausablePlayer(PipeWireRig& rig) {
    ChildProcess player({std::filesystem::read_symlink("/proc/self/exe").string(),
                         "--gtest_filter=PipeWireTestPlayer.DISABLED_PlaysAndPausesOnSignals",
                         "--gtest_also_run_disabled_tests"},
                        rig.daemon->environment());
    rig.ws.addRunningApplication(RunningApplication{player.pid(), "pausable", "org.example.pausable", std::nullopt});
    return player;
}

TEST(PipeWireStreams, TheProcessListFollowsAPausedAndAResumedStream) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess player = startPausablePlayer(rig);
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(player.pid()); }));
    ASSERT_TRUE(rig.tapped(player.pid()));
    rig.manager->setVolume(player.pid(), 0.5f);
    ASSERT_TRUE(settles(speakers, kFullLevel * 0.5));

    player.signal(SIGUSR1);
    EXPECT_TRUE(rig.pumpUntil([&] { return !rig.isPlaying(player.pid()); }));
    EXPECT_TRUE(settles(speakers, 0));

    // Still tapped: it comes back through the tap.
    player.signal(SIGUSR2);
    EXPECT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(player.pid()); }));
    EXPECT_TRUE(settles(speakers, kFullLevel * 0.5));
}

TEST(PipeWireStreams, ASecondStreamOfATappedApplicationJoinsItsTap) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess player = startPausablePlayer(rig);
    ASSERT_TRUE(rig.tapped(player.pid()));
    rig.manager->setMuted(true, player.pid());
    ASSERT_TRUE(settles(speakers, 0));

    // Outside the tap it would be heard at full level.
    player.signal(SIGHUP);
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.daemon->run({"pw-cli", "ls", "Node"}).find("node.name = \"second\"") != std::string::npos; }));
    EXPECT_TRUE(settles(speakers, 0));
    double level = 0;
    EXPECT_FALSE(speakers.settlesAt(kFullLevel, level, 1.0)) << level;
}

// A Pulse client that plays one short sound after another: the session manager gives each
// new stream the target it saw written for the last one, the tap's capture stream. The Pulse
// server answers a new stream only once it has seen it linked to a sink: linked straight into
// the tap, it would wait there, silent, for good.
TEST(PipeWireStreams, EveryNewStreamOfATappedPulseClientPlaysInItsTap) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    ChildProcess player = rig.startReplayingPlayer("sounds", 440, 0.6);
    ASSERT_TRUE(rig.tapped(player.pid()));
    rig.manager->setVolume(player.pid(), 0.5f);
    const std::size_t before = rig.starts("sounds");

    // Each sound ends and the next one begins, in the tap.
    EXPECT_TRUE(rig.pumpUntil([&] { return rig.starts("sounds") >= before + 4; }, std::chrono::seconds(15)))
        << "sounds begun after the tap: " << rig.starts("sounds") - before;
    double level = 0;
    EXPECT_TRUE(speakers.settlesAt(kHalfLevel, level)) << level;
}

TEST(PipeWireStreams, AStreamThatAsksNotToBeMovedIsNotTappedAndKeepsPlaying) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    CapturingLogSink log;
    rig.make();
    MonitorRecorder speakers(*rig.daemon, "speakers");
    const auto file = rig.daemon->folder() / "pinned.wav";
    writeSineWav(file, 440, kAmplitude, 60);
    ChildProcess app = rig.play({"pw-play", "-P", "{ node.dont-reconnect=true }", file.string()}, "pinned");
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(app.pid()); }));

    rig.manager->start();
    EXPECT_TRUE(rig.manager->taps().empty());
    EXPECT_TRUE(settles(speakers, kFullLevel));
    std::size_t failures = 0;
    for (const LogRecord& r : log.records())
        if (r.message == "Failed to create tap for pinned") ++failures;
    EXPECT_EQ(failures, 1u);  // one attempt per refresh, and the next refresh is 2 s away
}

TEST(PipeWireStreams, AStreamRefusedATapIsReportedOnceAndNotRetriedAtEachRefresh) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    CapturingLogSink log;
    rig.make();
    const auto file = rig.daemon->folder() / "pinned.wav";
    writeSineWav(file, 440, kAmplitude, 60);
    ChildProcess app = rig.play({"pw-play", "-P", "{ node.dont-reconnect=true }", file.string()}, "pinned");
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.isPlaying(app.pid()); }));

    for (int refresh = 0; refresh < 3; ++refresh) {
        rig.manager->refreshProcesses();
        rig.pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(rig.manager->taps().empty());
    std::size_t failures = 0;
    for (const LogRecord& r : log.records())
        if (r.message == "Failed to create tap for pinned") ++failures;
    EXPECT_EQ(failures, 1u);
}

// Run only by the tests above, in a process of its own.
struct PausablePlayer {
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    double phase = 0;
    PausablePlayer* second = nullptr;

    static void onProcess(void* data) {
        auto* self = static_cast<PausablePlayer*>(data);
        pw_buffer* b = pw_stream_dequeue_buffer(self->stream);
        if (!b) return;
        spa_data& d = b->buffer->datas[0];
        auto* samples = static_cast<float*>(d.data);
        if (!samples) return;
        std::uint32_t frames = d.maxsize / 8;
        if (b->requested > 0) frames = std::min<std::uint32_t>(frames, static_cast<std::uint32_t>(b->requested));
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float v = kAmplitude * static_cast<float>(std::sin(self->phase));
            self->phase += 2.0 * M_PI * 440.0 / kRate;
            samples[2 * i] = samples[2 * i + 1] = v;
        }
        d.chunk->offset = 0;
        d.chunk->stride = 8;
        d.chunk->size = frames * 8;
        pw_stream_queue_buffer(self->stream, b);
    }
    static void onPause(void* data, int) { pw_stream_set_active(static_cast<PausablePlayer*>(data)->stream, false); }
    static void onResume(void* data, int) { pw_stream_set_active(static_cast<PausablePlayer*>(data)->stream, true); }
    static void onSecondStream(void* data, int) {
        auto* self = static_cast<PausablePlayer*>(data);
        if (self->second) return;
        self->second = new PausablePlayer;  // lives as long as the process
        self->second->loop = self->loop;
        self->second->connect("second");
    }

    void connect(const char* name) {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.process = &PausablePlayer::onProcess;
            return e;
        }();
        stream = pw_stream_new_simple(pw_main_loop_get_loop(loop), name,
                                      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                        PW_KEY_MEDIA_ROLE, "Music", PW_KEY_NODE_NAME, name, nullptr),
                                      &events, this);
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.channels = 2;
        info.rate = kRate;
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
        const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                       PW_STREAM_FLAG_RT_PROCESS),
                          params, 1);
    }
};

TEST(PipeWireTestPlayer, DISABLED_PlaysAndPausesOnSignals) {
    // Blocked in every thread (they inherit the mask): the main loop takes them from a signalfd.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    pw_init(nullptr, nullptr);
    PausablePlayer player;
    player.loop = pw_main_loop_new(nullptr);
    player.connect("pausable");
    pw_loop_add_signal(pw_main_loop_get_loop(player.loop), SIGUSR1, &PausablePlayer::onPause, &player);
    pw_loop_add_signal(pw_main_loop_get_loop(player.loop), SIGUSR2, &PausablePlayer::onResume, &player);
    pw_loop_add_signal(pw_main_loop_get_loop(player.loop), SIGHUP, &PausablePlayer::onSecondStream, &player);
    pw_main_loop_run(player.loop);
}

}  // namespace
}  // namespace tembrel::test
