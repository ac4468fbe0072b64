#pragma once

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/AudioPropertyAccess.h"
#include "platform/audio/pipewire/PipeWireAudioHardware.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "support/PipeWireDaemon.h"
#include "support/TextFiles.h"

namespace tembrel::test {

inline constexpr int kRate = 48000;
// The players' sine: its amplitude, and the RMS level of one channel of it at full gain.
inline constexpr float kAmplitude = 0.4f;
inline const double kFullLevel = static_cast<double>(kAmplitude) / std::sqrt(2.0);
inline const double kHalfLevel = kFullLevel * 0.5;

// A stereo 32-bit float WAV file holding a sine.
inline void writeSineWav(const std::filesystem::path& path, double frequency, float amplitude, double seconds) {
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    const std::uint32_t dataBytes = frames * 2 * 4;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(kRate);
    u32(kRate * 8);
    u16(8);
    u16(32);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / kRate));
        out.write(reinterpret_cast<const char*>(&v), 4);
        out.write(reinterpret_cast<const char*>(&v), 4);
    }
}

// Records what a sink plays from its monitor, as stereo 32-bit float WAV, while it lives.
class MonitorRecorder {
public:
    // untilConnected: made while the daemon is away, it tries again until it can record.
    MonitorRecorder(const PipeWireDaemon& daemon, const std::string& sink, bool untilConnected = false)
        : path_(daemon.folder() / ("monitor-" + sink + "-" + std::to_string(++count_) + ".wav")),
          process_(daemon.spawn(command(sink, untilConnected))) {}

    // Frames written so far (from the file's size: the recording grows all the time,
    // and reading it whole at every change would cost more the longer it runs).
    std::size_t frames() const {
        const std::size_t start = samplesStart();
        if (start == 0) return 0;
        std::error_code error;
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(path_, error));
        return error || size < start ? 0 : (size - start) / 8;
    }

    // Waits (at most recorderLimit) until frames [from, from + count) are written and
    // returns their left channel; fewer when the recorder fell behind.
    std::vector<float> leftChannel(std::size_t from, std::size_t count) const {
        waitInFolder(path_.parent_path(), [&] { return frames() >= from + count; }, recorderLimit);
        const std::size_t start = samplesStart();
        if (start == 0) return {};
        const std::vector<char> bytes = readRange(start + from * 8, count * 8);
        std::vector<float> left;
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 8) {
            float v;
            std::memcpy(&v, bytes.data() + at, 4);
            left.push_back(v);
        }
        return left;
    }

    // RMS of the next `seconds` of audio after skipping `settle` seconds: the median of its
    // 0.1 s windows, so that one cycle lost on a busy machine does not count.
    double nextLevel(double seconds = 0.3, double settle = 0.15) const {
        const std::size_t from = frames() + static_cast<std::size_t>(settle * kRate);
        const std::size_t window = kRate / 10;
        const std::vector<float> samples = leftChannel(from, static_cast<std::size_t>(seconds * kRate));
        std::vector<double> levels;
        for (std::size_t at = 0; at + window <= samples.size(); at += window)
            levels.push_back(rms(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                                    samples.begin() + static_cast<std::ptrdiff_t>(at + window))));
        if (levels.empty()) return 0;
        std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
        return levels[levels.size() / 2];
    }

    // Waits until a 0.2 s window of fresh audio is at the level (within 1 %; silence: below 1e-4),
    // for up to the timeout.
    // The level of the last window is left in `last`.
    bool settlesAt(double expected, double& last, double timeoutSeconds = 5) const {
        const std::size_t end = frames() + static_cast<std::size_t>(timeoutSeconds * kRate);
        for (std::size_t from = frames(); from < end; from += kRate / 10) {
            last = rms(leftChannel(from, kRate / 5));
            if (std::fabs(last - expected) <= std::max(expected * 0.01, 1e-4)) return true;
        }
        return false;
    }

    static double rms(const std::vector<float>& samples) {
        if (samples.empty()) return 0;
        double sum = 0;
        for (float v : samples) sum += static_cast<double>(v) * static_cast<double>(v);
        return std::sqrt(sum / static_cast<double>(samples.size()));
    }

private:
    std::vector<std::string> command(const std::string& sink, bool untilConnected) const {
        std::vector<std::string> argv = {"pw-record", "--target", sink, "-P",
                                         "{ stream.capture.sink=true node.dont-reconnect=true }", "--format", "f32",
                                         "--channels", "2", "--rate", "48000", path_.string()};
        if (untilConnected) argv.insert(argv.begin(), {"sh", "-c", "until \"$0\" \"$@\"; do sleep 0.02; done"});
        return argv;
    }
    std::vector<char> readRange(std::size_t offset, std::size_t length) const {
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> bytes(length);
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(bytes.data(), static_cast<std::streamsize>(length));
        bytes.resize(in ? length : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        return bytes;
    }
    // Found once: the recorder rewrites its header while it records, and a read in
    // the middle of that must not move the samples.
    std::size_t samplesStart() const {
        if (start_ == 0) start_ = dataStart(readRange(0, 4096));
        return start_;
    }
    // Offset of the samples: after the "data" chunk's header.
    static std::size_t dataStart(const std::vector<char>& bytes) {
        std::size_t at = 12;
        while (at + 8 <= bytes.size()) {
            std::uint32_t size;
            std::memcpy(&size, bytes.data() + at + 4, 4);
            if (std::memcmp(bytes.data() + at, "data", 4) == 0) return at + 8;
            at += 8 + size + (size & 1);
        }
        return 0;
    }

    static inline int count_ = 0;
    mutable std::size_t start_ = 0;
    std::filesystem::path path_;
    ChildProcess process_;
};

// The level settles there (a switch of taps leaves a short gap).
inline ::testing::AssertionResult settles(const MonitorRecorder& recorder, double expected) {
    double level = 0;
    if (recorder.settlesAt(expected, level)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "level " << level << ", expected " << expected;
}

// Header only: users link the engine and the PipeWire back end.
//
// The engine (tap manager, device store, master volume) on the PipeWire back
// end of a private daemon, with its run loop driven by the test thread on the
// real clock. Members go in reverse order: the manager lets go of its taps
// while the hardware exists.
struct PipeWireRig {
    static constexpr std::int32_t ownPid = 1;

    // None in a helper process that works on a daemon started by its parent.
    std::optional<PipeWireDaemon> daemon;
    SteadyClock clock;
    RunLoop loop{clock};
    std::mutex wakeMutex;
    std::condition_variable woken;
    bool wake = false;
    std::unique_ptr<PipeWireAudioHardware> hw;
    SimulatedWorkspace ws{ownPid};
    Preferences defaults;
    std::shared_ptr<OutputDeviceStore> devices;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<MasterVolumeStore> master;
    std::shared_ptr<ProcessTapManager> manager;

    explicit PipeWireRig(std::optional<int> quantum = 1024) {
        if (quantum) {
            daemon.emplace(*quantum);
            daemon->exportEnvironment();
        }
        loop.setWakeUpHandler([this] {
            std::lock_guard lock(wakeMutex);
            wake = true;
            woken.notify_all();
        });
        hw = PipeWireAudioHardware::connect(loop);
    }

    ~PipeWireRig() {
        manager.reset();
        master.reset();
        devices.reset();
        loop.runUntilIdle();
    }

    // Builds the stores and the manager the way the application delegate does (not started),
    // on the simulated workspace unless another is given (it must outlive the rig).
    ProcessTapManager& make(Workspace* workspace = nullptr) {
        devices = OutputDeviceStore::create(*hw, defaults, loop);
        devices->startListening();
        settings = std::make_unique<AppSettings>(defaults);
        master = MasterVolumeStore::create(devices, *hw, defaults);
        Workspace& applications = workspace ? *workspace : ws;
        manager = ProcessTapManager::create(master, devices, *settings, *hw, applications, defaults, loop,
                                            [](std::int32_t pid) { return pid; });
        pumpUntil([&] { return !devices->availableDevices().value().empty(); });
        return *manager;
    }

    // Runs the loop until the condition holds (true) or the time is up (false).
    template <typename Condition>
    bool pumpUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const TimePoint deadline = clock.now() + timeout;
        for (;;) {
            loop.runUntilIdle();
            if (done()) return true;
            if (clock.now() > deadline) return false;
            std::unique_lock lock(wakeMutex);
            // Posted work wakes us at once; states of the graph are looked at again every 10 ms.
            woken.wait_for(lock, std::chrono::milliseconds(10), [&] { return wake; });
            wake = false;
        }
    }

    // PipeWire's player on a minute of 440 Hz sine, known to the workspace under the name.
    ChildProcess startPlayer(const std::string& name, const std::string& role = "Music") {
        const auto file = daemon->folder() / (name + ".wav");
        writeSineWav(file, 440, kAmplitude, 60);
        return play({"pw-play", "-P", "{ media.role=" + role + " }", file.string()}, name);
    }

    // A pulse player that plays its sound again whenever it ends or its server comes back, each
    // time a new stream under the same pid (a pulse client names its process itself), known to
    // the workspace under the name.
    ChildProcess startReplayingPlayer(const std::string& name, double frequency = 440, double seconds = 60) {
        const auto file = daemon->folder() / (name + ".wav");
        writeSineWav(file, frequency, kAmplitude, seconds);
        return play({"sh", "-c",
                     "while :; do echo >> \"$1\"; PULSE_PROP=application.process.id=$$ paplay \"$0\" || sleep 0.1; done",
                     file.string(), startsFile(name).string()},
                    name);
    }

    // How often the replaying player of the name began to play.
    std::size_t starts(const std::string& name) const {
        const std::string text = readText(startsFile(name));
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    // An application (a real player) known to the workspace.
    ChildProcess play(const std::vector<std::string>& argv, const std::string& name) {
        ChildProcess player = daemon->spawn(argv);
        ws.addRunningApplication(RunningApplication{player.pid(), name, "org.example." + name, std::nullopt});
        return player;
    }

    bool isPlaying(std::int32_t pid) const {
        for (std::int32_t p : manager->audioOutputPIDs())
            if (p == pid) return true;
        return false;
    }

    // Refreshes until the process is tapped.
    bool tapped(std::int32_t pid) {
        return pumpUntil([&] {
            if (!manager->taps().contains(pid)) manager->refreshProcesses();
            return manager->taps().contains(pid);
        });
    }

    std::filesystem::path startsFile(const std::string& name) const { return daemon->folder() / (name + "-starts.txt"); }

    std::optional<AudioObjectID> device(const std::string& uid) const {
        std::uint32_t id = kUnknownObject;
        if (readUInt32(*hw, kSystemObject, {kTranslateUIDToDeviceProperty}, id, textBytes(uid)) != kAudioOK ||
            id == kUnknownObject)
            return std::nullopt;
        return id;
    }
};

// The application delegate's device pipelines that rebuild the taps: the set of
// device UIDs changed (debounced 600 ms), or the system default output changed
// (debounced 400 ms) while no device is selected.
struct RebuildOnChange {
    int rebuilds = 0;
    Cancellable deviceSet;
    Cancellable defaultOutput;

    explicit RebuildOnChange(PipeWireRig& rig) {
        ProcessTapManager* manager = rig.manager.get();
        OutputDeviceStore* devices = rig.devices.get();
        deviceSet = devices->availableDevices()
                        .publisher()
                        .map([](const std::vector<OutputDevice>& list) {
                            std::set<std::string> uids;
                            for (const OutputDevice& d : list) uids.insert(d.uid);
                            return uids;
                        })
                        .removeDuplicates()
                        .dropFirst()
                        .debounce(milliseconds(600), rig.loop)
                        .sink([this, manager](const std::set<std::string>&) {
                            ++rebuilds;
                            manager->rebuildAllTaps();
                        });
        defaultOutput = devices->systemDefaultOutputChanged()
                            .publisher()
                            .debounce(milliseconds(400), rig.loop)
                            .sink([this, manager, devices] {
                                if (devices->selectedDeviceUID().value()) return;
                                ++rebuilds;
                                manager->rebuildAllTaps();
                            });
    }
};

// The application delegate's device pipelines: beside the rebuilds on a change of
// devices or of the system default, a new selection is made the system default (which
// writes the daemon's configured default) and rebuilds 0.3 s later, unless the taps
// already play where it puts them.
struct DelegatePipelines {
    int selections = 0;
    RebuildOnChange changes;
    std::shared_ptr<int> selectionRebuilds = std::make_shared<int>(0);  // outlives us in a delayed call
    Cancellable selection;

    explicit DelegatePipelines(PipeWireRig& rig) : changes(rig) {
        ProcessTapManager* manager = rig.manager.get();
        OutputDeviceStore* devices = rig.devices.get();
        RunLoop* loop = &rig.loop;
        selection = devices->selectedDeviceUID().publisher().dropFirst().sink(
            [this, manager, devices, loop](const std::optional<std::string>&) {
                ++selections;
                devices->applySelectedDeviceAsSystemDefault();
                loop->asyncAfter(milliseconds(300), [rebuilds = selectionRebuilds, manager] {
                    if (manager->tapsOnTheirDevices()) return;
                    ++*rebuilds;
                    manager->rebuildAllTaps();
                });
            });
    }
};

}  // namespace tembrel::test
