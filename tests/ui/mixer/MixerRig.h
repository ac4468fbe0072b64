/*
 * Builds the real mixer stores on simulated audio hardware, a simulated workspace and virtual
 * time, with preferences held in memory. The order of steps matters. The demo is installed first.
 * The pinned ids are written to preferences before any store is created. The device store's
 * startup work is drained before the master volume store and tap manager are built on it. The
 * destructor stops the manager.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "demo/DemoScenario.h"
#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/settings/PresetStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "support/VirtualTime.h"
#include "ui/mixer/model/MixerStores.h"

namespace tembrel::test {

// The demo's applications tapped on the simulated hardware with the real
// stores, virtual time and in-memory preferences: Music (pinned) and the
// browser and the call playing, the editor pinned but silent.
struct MixerRig {
    // Row ids the tests use to address the playing applications, in both the manager's calls and
    // the list section's rows.
    static constexpr std::int32_t music = 2101;
    static constexpr std::int32_t browser = 2203;  // the renderer stands for the browser
    static constexpr std::int32_t call = 2304;

    VirtualTime vt;
    SimulatedAudioHardware hw{vt.loop};
    SimulatedWorkspace ws{99};
    Preferences defaults;
    DemoHandles handles;
    std::shared_ptr<OutputDeviceStore> devices;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<MasterVolumeStore> master;
    std::shared_ptr<ProcessTapManager> manager;
    std::unique_ptr<PresetStore> presets;

    // Each pinned id becomes one entry of a preference array under the manager's pinned key. An
    // empty vector stores an empty array, so nothing is pinned.
    explicit MixerRig(std::vector<std::string> pinned = {"org.tembrel.demo.Music", "org.tembrel.demo.Editor"}) {
        handles = DemoScenario::install(hw, ws);
        PreferenceArray stored;
        for (const std::string& id : pinned) stored.emplace_back(id);
        defaults.setArray(ProcessTapManager::pinnedKey, stored);
        devices = OutputDeviceStore::create(hw, defaults, vt.loop);
        // Runs the loop until idle so the device store's queued work on the virtual loop has
        // finished before later stores read it.
        vt.runUntilIdle();
        settings = std::make_unique<AppSettings>(defaults);
        master = MasterVolumeStore::create(devices, hw, defaults);
        manager = ProcessTapManager::create(master, devices, *settings, hw, ws, defaults, vt.loop, {});
        presets = std::make_unique<PresetStore>(defaults);
        // Fills the process list once, so rowIDs and any view built afterwards see the demo's
        // playing applications.
        manager->refreshProcesses();
    }
    ~MixerRig() {
        // Members are destroyed only after this body runs, so the manager is stopped while the
        // hardware, workspace and loop it was given still exist.
        if (manager) manager->stop();
    }

    // Shares ownership of the manager, devices and master volume. Settings, presets and defaults
    // go out as raw pointers, so the rig must outlive any view built from these stores.
    MixerStores stores() { return {manager, devices, master, settings.get(), presets.get(), &defaults}; }

    // Reports the ids in the order of the manager's current process snapshot, one per row it
    // holds.
    std::vector<std::int32_t> rowIDs() const {
        std::vector<std::int32_t> ids;
        for (const AudioProcess& p : manager->processes().value()) ids.push_back(p.id);
        return ids;
    }
};

}  // namespace tembrel::test
