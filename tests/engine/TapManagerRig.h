/*
 * Test fixture that wires the process tap manager to simulated audio hardware and a simulated
 * workspace. A test constructs the rig, which adds one output device, then may add more devices or
 * apps, then calls make to build the device store, settings, master volume store and manager in
 * that order. The helper readers then inspect the manager's taps and rows, the captured error log
 * and stored preference arrays.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "support/VirtualTime.h"

namespace tembrel::test {

// The tap manager on simulated hardware and a simulated workspace, virtual
// time, in-memory preferences and a captured log. Members are destroyed in
// reverse order, so the manager lets go of its taps while the hardware exists.
struct TapManagerRig {
    // Pid given to the simulated workspace as the rig's own process.
    static constexpr std::int32_t ownPid = 99;

    VirtualTime vt;
    CapturingLogSink log;
    SimulatedAudioHardware hw{vt.loop};
    SimulatedWorkspace ws{ownPid};
    Preferences defaults;
    // Holds kUnknownObject until the constructor stores the id of the device it adds.
    AudioObjectID speakers = kUnknownObject;
    std::shared_ptr<OutputDeviceStore> devices;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<MasterVolumeStore> master;
    std::shared_ptr<ProcessTapManager> manager;

    explicit TapManagerRig(std::uint32_t bufferFrames = 64) { speakers = addDevice("speakers", bufferFrames); }

    AudioObjectID addDevice(const std::string& uid, std::uint32_t bufferFrames = 64,
                            std::uint32_t transport = kTransportBuiltIn, double rate = 48000) {
        // The name is derived from the uid: uid "speakers" gives "Device speakers"; the hardware's
        // id for the new device is returned.
        SimDeviceSpec spec;
        spec.uid = uid;
        spec.name = "Device " + uid;
        spec.transportType = transport;
        spec.bufferFrames = bufferFrames;
        spec.nominalSampleRate = rate;
        return hw.addDevice(spec);
    }

    // Builds the stores and the manager the way the application delegate does.
    ProcessTapManager& make(ResponsibilityFunction responsibility = {}) {
        // The loop is run until idle after the device store is created, so any work it queued has
        // run before settings, the master store and the manager are built on top of it.
        devices = OutputDeviceStore::create(hw, defaults, vt.loop);
        vt.runUntilIdle();
        settings = std::make_unique<AppSettings>(defaults);
        master = MasterVolumeStore::create(devices, hw, defaults);
        // The manager takes settings by reference; the rig owns them through a member, so they
        // outlive calls made through the rig.
        manager = ProcessTapManager::create(master, devices, *settings, hw, ws, defaults, vt.loop,
                                            std::move(responsibility));
        return *manager;
    }

    // A running application whose process plays a sine (or is silent).
    AudioObjectID addApp(std::int32_t pid, std::optional<std::string> name, std::optional<std::string> bundleID,
                         bool playing = true, SimSignal signal = SimSignal::sine(440, 0.25f)) {
        // The workspace application and the hardware process are registered under the same pid.
        ws.addRunningApplication(RunningApplication{pid, std::move(name), std::move(bundleID), std::nullopt});
        SimProcessSpec spec;
        spec.pid = pid;
        spec.playing = playing;
        spec.signal = std::move(signal);
        return hw.addProcess(spec);
    }

    std::vector<std::int32_t> tappedPIDs() const {
        std::vector<std::int32_t> pids;
        // Pids come out in the iteration order of the manager's tap map.
        for (const auto& [pid, tap] : manager->taps()) pids.push_back(pid);
        return pids;
    }

    std::vector<std::int32_t> rowIDs() const {
        std::vector<std::int32_t> ids;
        // Calls value() on the manager's process list, so make must have run first; ids keep the
        // list's row order.
        for (const AudioProcess& row : manager->processes().value()) ids.push_back(row.id);
        return ids;
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> messages;
        // Only whole records, not line records, at error level from the ProcessTapManager category
        // are kept.
        for (const LogRecord& r : log.records())
            if (!r.isLine && r.level == LogLevel::error && r.category == "ProcessTapManager")
                messages.push_back(r.message);
        return messages;
    }

    std::vector<std::string> storedTexts(const char* key) const {
        std::vector<std::string> texts;
        // A missing key gives an empty vector, and array elements that are not strings are
        // skipped.
        if (auto array = defaults.arrayValue(key))
            for (const PreferenceValue& v : *array)
                if (auto t = v.getIf<std::string>()) texts.push_back(*t);
        return texts;
    }

    void storeTexts(const char* key, const std::vector<std::string>& texts) {
        PreferenceArray array;
        for (const std::string& t : texts) array.emplace_back(t);
        // Replaces the whole array under the key rather than appending to it.
        defaults.setArray(key, std::move(array));
    }
};

}  // namespace tembrel::test
