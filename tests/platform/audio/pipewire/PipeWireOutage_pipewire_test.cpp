// The daemon away for a while, or restarted at once: no device change, nothing chosen
// or stored for the user, and the tapped applications never heard above their level.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/audio/pipewire/PipeWireGraph.h"
#include "support/BackgroundWork.h"
#include "support/PipeWireRig.h"
#include "support/Sanitizers.h"

namespace tembrel::test {
namespace {

// The sink named by default.configured.audio.sink, as pw-metadata lists it.
std::optional<std::string> configuredDefault(const PipeWireDaemon& daemon) {
    const std::string listing = daemon.run({"pw-metadata", "0", "default.configured.audio.sink"});
    const std::string key = "key:'default.configured.audio.sink' value:'";
    const std::size_t at = listing.find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + key.size();
    return nameFromJSON(listing.substr(from, listing.find("' type:", from) - from));
}

// Whether the session manager has saved a configured default naming the sink (it saves
// a moment after a change; what it has not saved is lost with a restart).
bool configuredDefaultSaved(const PipeWireDaemon& daemon, const std::string& sink) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(daemon.folder() / "state/wireplumber", error)) {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("default.configured.audio.sink") != std::string::npos && text.find(sink) != std::string::npos)
            return true;
    }
    return false;
}

double since(const TimePoint& from, const TimePoint& to) { return toSeconds(to - from); }

// However long the daemon stays away, with the Bluetooth headphones present and the
// switch to a newly connected Bluetooth device on: while it is away the devices stay as
// they were, and when it is back no device is new, so nothing is selected, stored or
// made the daemon's configured default. The list says meanwhile that the server is away.
TEST(PipeWireOutage, AnOutageOfAnyLengthChangesNoDeviceChoice) {
    const struct {
        double seconds;
        std::optional<std::string> selected;
    } outages[] = {{4, std::nullopt}, {7, "speakers"}, {10, std::nullopt}};
    for (const auto& outage : outages) {
        SCOPED_TRACE(std::to_string(outage.seconds) + " s, " + outage.selected.value_or("following the default"));
        PipeWireRig rig;
        ASSERT_NE(rig.hw, nullptr);
        rig.make();
        ASSERT_TRUE(rig.devices->autoSwitchToBluetooth().value());
        ASSERT_TRUE(rig.devices->isDeviceAvailable("headphones"));
        if (outage.selected) {
            rig.devices->setSelectedDeviceUID(outage.selected);
            rig.devices->applySelectedDeviceAsSystemDefault();
            ASSERT_TRUE(rig.pumpUntil([&] { return configuredDefaultSaved(*rig.daemon, *outage.selected); }));
        }
        const std::optional<std::string> configured = configuredDefault(*rig.daemon);
        rig.manager->start();
        DelegatePipelines delegate(rig);
        std::set<bool> serverStates;
        Cancellable server = rig.devices->audioServerRunning().publisher().sink(
            [&](bool running) { serverStates.insert(running); });

        rig.daemon->stop();
        const TimePoint stopped = rig.clock.now();
        ASSERT_TRUE(rig.pumpUntil([&] { return !rig.devices->audioServerRunning().value(); }));
        rig.pumpUntil([&] { return since(stopped, rig.clock.now()) >= outage.seconds; },
                      std::chrono::seconds(15));
        EXPECT_TRUE(rig.devices->isDeviceAvailable("speakers") && rig.devices->isDeviceAvailable("headphones"));

        std::atomic<std::int64_t> readyNs = 0;
        BackgroundWork start([&] {
            rig.daemon->start();
            readyNs = rig.clock.now().count();
        });
        const std::filesystem::path socket = rig.daemon->folder() / "run/pipewire-0";
        std::optional<TimePoint> socketSeen, connected;
        const bool back = rig.pumpUntil(
            [&] {
                if (!socketSeen && std::filesystem::exists(socket)) socketSeen = rig.clock.now();
                if (!connected && rig.hw->isConnected()) connected = rig.clock.now();
                return start.done() && connected;
            },
            daemonReadyLimit + std::chrono::seconds(15));
        ASSERT_EQ(start.finish(), "");
        ASSERT_TRUE(back);
        const TimePoint ready{readyNs.load()};
        std::printf("[ outage %.0f s ] back %.3f s after its socket appeared (%+.3f s from ready)\n",
                    outage.seconds, socketSeen ? since(*socketSeen, *connected) : -1.0, since(ready, *connected));
        // Time for what a device change would set off: the lists, the switch, the delegate.
        rig.pumpUntil([] { return false; }, std::chrono::seconds(3));

        EXPECT_EQ(rig.devices->selectedDeviceUID().value(), outage.selected);
        EXPECT_EQ(rig.defaults.textValue(OutputDeviceStore::selectionKey), outage.selected);
        EXPECT_EQ(delegate.selections, 0);
        EXPECT_EQ(configuredDefault(*rig.daemon), configured);
        EXPECT_EQ(serverStates, (std::set<bool>{false, true}));
        EXPECT_TRUE(rig.devices->audioServerRunning().value());
    }
}

// The application's level on the sink's monitor, in 20 ms windows: when it was last
// heard above its tapped level, counted from the recording's first frame.
struct Exposure {
    double lastAbove = 0;  // end of the last window above the level; 0: none
    double total = 0;      // every window above the level
    double atLevel = -1;   // start of the first window at the level (within 5 %); -1: none
};

Exposure exposureIn(const MonitorRecorder& recorder, double seconds, double level) {
    const std::size_t window = kRate / 50;
    const std::vector<float> samples = recorder.leftChannel(0, static_cast<std::size_t>(seconds * kRate));
    Exposure exposure;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        const std::vector<float> part(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                      samples.begin() + static_cast<std::ptrdiff_t>(at + window));
        const double rms = MonitorRecorder::rms(part);
        if (exposure.atLevel < 0 && std::fabs(rms - level) <= level * 0.05)
            exposure.atLevel = static_cast<double>(at) / kRate;
        if (rms <= level * 1.25) continue;
        exposure.lastAbove = static_cast<double>(at + window) / kRate;
        exposure.total += static_cast<double>(window) / kRate;
    }
    return exposure;
}

// A quick restart: the applications that play again once the daemon is back (pulse
// clients, same pids) are back in their taps at once, not at the next refresh, so that
// none is heard above its level later than 0.3 s after the daemon is ready: not a muted
// one, not one at half its level, and not one whose device is the headphones on the
// speakers. A sanitizer build's slower threads take longer to move them, but they do go. Each plays its own frequency, so that their levels add up as powers.
TEST(PipeWireOutage, AfterAQuickRestartNoApplicationIsHeardAboveItsLevel) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    rig.make();
    rig.manager->start();
    DelegatePipelines delegate(rig);
    const struct {
        const char* name;
        float volume;
        bool muted;
        const char* device;  // none: the default (the speakers)
    } apps[] = {{"muted", 1, true, nullptr},
                {"quiet", 0.5f, false, nullptr},
                {"mutedToo", 1, true, nullptr},
                {"quietToo", 0.5f, false, nullptr},
                {"ownDevice", 0.5f, false, "headphones"}};
    std::vector<ChildProcess> players;
    double speakersPower = 0, headphonesPower = 0;
    for (std::size_t i = 0; i < std::size(apps); ++i) {
        players.push_back(rig.startReplayingPlayer(apps[i].name, 300 + 100 * static_cast<double>(i)));
        const double level = apps[i].muted ? 0 : kFullLevel * static_cast<double>(apps[i].volume);
        (apps[i].device ? headphonesPower : speakersPower) += level * level;
    }
    const double speakersLevel = std::sqrt(speakersPower), headphonesLevel = std::sqrt(headphonesPower);
    {
        MonitorRecorder speakers(*rig.daemon, "speakers");
        MonitorRecorder headphones(*rig.daemon, "headphones");
        for (std::size_t i = 0; i < std::size(apps); ++i) {
            const std::int32_t pid = players[i].pid();
            ASSERT_TRUE(rig.tapped(pid)) << apps[i].name;
            rig.manager->setVolume(pid, apps[i].volume);
            if (apps[i].muted) rig.manager->setMuted(true, pid);
            if (apps[i].device) rig.manager->setOutputDevice(std::string(apps[i].device), pid);
        }
        ASSERT_TRUE(settles(speakers, speakersLevel));
        ASSERT_TRUE(settles(headphones, headphonesLevel));
    }

    // The recorders wait for the daemon and record as soon as they can; how late after the
    // daemon was ready the first frame came is added to what each shows.
    std::optional<MonitorRecorder> speakers, headphones;
    double speakersLate = 0, headphonesLate = 0;
    BackgroundWork restart([&] {
        rig.daemon->stop();
        speakers.emplace(*rig.daemon, "speakers", true);
        headphones.emplace(*rig.daemon, "headphones", true);
        rig.daemon->start();
        const TimePoint ready = rig.clock.now();
        for (const auto& entry : {std::pair{&speakers, &speakersLate}, std::pair{&headphones, &headphonesLate}}) {
            const MonitorRecorder& recorder = **entry.first;
            if (!waitInFolder(rig.daemon->folder(), [&] { return recorder.frames() > 0; }, recorderLimit))
                throw std::runtime_error("a recorder had no frame within " + std::to_string(recorderLimit.count()) +
                                         " s of the restart");
            *entry.second = since(ready, rig.clock.now()) - static_cast<double>(recorder.frames()) / kRate;
        }
    });
    const bool back = rig.pumpUntil([&] { return restart.done() && rig.hw->isConnected(); },
                                    daemonReadyLimit + recorderLimit + std::chrono::seconds(15));
    ASSERT_EQ(restart.finish(), "");
    ASSERT_TRUE(back);
    constexpr double kWatched = 3;
    rig.pumpUntil(
        [&] {
            return std::min(speakers->frames(), headphones->frames()) >= static_cast<std::size_t>(kWatched * kRate);
        },
        recorderLimit);

    for (auto [sink, recorder, level, late] : {std::tuple{"speakers", &*speakers, speakersLevel, speakersLate},
                                               std::tuple{"headphones", &*headphones, headphonesLevel, headphonesLate}}) {
        SCOPED_TRACE(sink);
        const Exposure exposure = exposureIn(*recorder, kWatched, level);
        const double lastAbove = exposure.lastAbove > 0 ? exposure.lastAbove + late : 0;
        std::printf("[ restart ] %s: above its level until %.3f s after ready (%.3f s in all; recorder %.3f s late); "
                    "at its level from %.3f s\n",
                    sink, lastAbove, exposure.total, late, exposure.atLevel < 0 ? -1.0 : exposure.atLevel + late);
        EXPECT_LE(lastAbove, kSanitized ? 3.0 : 0.3);
        // They did come back, in their taps at their levels.
        EXPECT_TRUE(settles(*recorder, level));
    }
    for (std::size_t i = 0; i < std::size(apps); ++i)
        EXPECT_TRUE(rig.manager->taps().contains(players[i].pid())) << apps[i].name;
}


// The session manager's saved target for the replaying player's streams, from its state file
// (it saves a moment after a change).
std::optional<std::string> savedTarget(const PipeWireDaemon& daemon) {
    std::ifstream in(daemon.folder() / "state/wireplumber/restore-stream");
    const std::string key = "Output/Audio:application.name:paplay:target=";
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key)) return line.substr(key.size());
    return std::nullopt;
}

// Moves every pulse client's stream to the headphones, as a pulse mixer does (through
// pulse_move: pactl's moves are lost now and then, see PulseMove.cpp); false while the
// pulse server lists none.
bool pulseMoveAllToHeadphones(const PipeWireDaemon& daemon) {
    std::istringstream inputs(daemon.run({"pactl", "list", "short", "sink-inputs"}));
    bool moved = false;
    for (std::string line; std::getline(inputs, line);) {
        const std::string index = line.substr(0, line.find_first_of(" \t"));
        if (index.empty()) continue;
        daemon.run({PULSE_MOVE, index, "headphones"});
        moved = true;
    }
    return moved;
}

// What the program does when it is told to end (SIGTERM): the taps go, every application
// is put back where it was, and the back end lets go of the daemon.
void quit(PipeWireRig& rig) {
    rig.manager->stop();
    rig.devices->stopListening();
    rig.hw->putBackApplications(std::chrono::seconds(1));
    rig.manager.reset();
    rig.master.reset();
    rig.devices.reset();
    rig.hw.reset();
}

// An application the user had moved to the headphones before the program started keeps
// them as its own device through an outage: a Quit once the daemon is back puts it there,
// and the session manager's saved target names them all along, so that a Quit while the
// daemon is away (when nothing can be written) leaves it there too once the daemon is back.
TEST(PipeWireOutage, AnApplicationsOwnDeviceOutlivesAnOutageAndAQuit) {
    for (const bool quitWhileAway : {false, true}) {
        SCOPED_TRACE(quitWhileAway ? "quit while the daemon is away" : "quit once it is back");
        PipeWireRig rig;
        ASSERT_NE(rig.hw, nullptr);
        rig.make();
        ChildProcess app = rig.startReplayingPlayer("again");
        {
            MonitorRecorder headphones(*rig.daemon, "headphones");
            bool moved = false;
            for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
                ASSERT_TRUE(rig.pumpUntil([&] { return pulseMoveAllToHeadphones(*rig.daemon); }));
                moved = settles(headphones, kFullLevel);
            }
            ASSERT_TRUE(moved);
        }
        ASSERT_TRUE(rig.pumpUntil([&] { return savedTarget(*rig.daemon) == "headphones"; }));

        rig.manager->start();
        ASSERT_TRUE(rig.tapped(app.pid()));
        rig.manager->setVolume(app.pid(), 0.5f);
        {
            MonitorRecorder speakers(*rig.daemon, "speakers");
            ASSERT_TRUE(settles(speakers, kHalfLevel));
        }
        // While tapped, the saved target still names its own device (what the session
        // manager saves a little after each move stays so for a while).
        rig.pumpUntil([] { return false; }, std::chrono::seconds(2));
        EXPECT_EQ(savedTarget(*rig.daemon), "headphones") << rig.daemon->run({"pw-metadata"});

        rig.daemon->stop();
        ASSERT_TRUE(rig.pumpUntil([&] { return !rig.hw->isConnected(); }));
        rig.pumpUntil([] { return false; }, std::chrono::seconds(4));
        if (quitWhileAway) quit(rig);
        rig.daemon->start();
        if (!quitWhileAway) {
            ASSERT_TRUE(rig.pumpUntil([&] { return rig.hw->isConnected(); }, std::chrono::seconds(20)));
            ASSERT_TRUE(rig.tapped(app.pid()));
            MonitorRecorder speakers(*rig.daemon, "speakers");
            ASSERT_TRUE(settles(speakers, kHalfLevel));
            quit(rig);
        }
        MonitorRecorder headphones(*rig.daemon, "headphones");
        MonitorRecorder speakers(*rig.daemon, "speakers");
        EXPECT_TRUE(settles(headphones, kFullLevel)) << rig.daemon->run({"pw-metadata"});
        EXPECT_TRUE(settles(speakers, 0));
        rig.pumpUntil([&] { return savedTarget(*rig.daemon) == "headphones"; }, std::chrono::seconds(3));
        EXPECT_EQ(savedTarget(*rig.daemon), "headphones");
    }
}


}  // namespace
}  // namespace tembrel::test
