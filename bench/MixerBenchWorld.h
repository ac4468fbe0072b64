/*
 * Builds a full mixer for benchmarks: one offscreen QApplication for the whole process, and a
 * world that owns a virtual clock, run loop, simulated hardware and workspace, and the real
 * stores. The stores are built in dependency order and handed out together through stores(). The
 * member order matters because each member is constructed from the ones declared above it.
 */
#pragma once

// A tap manager with N playing applications on the simulated hardware (stepped,
// so no device threads), the real stores, and Qt on the offscreen platform.

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/settings/PresetStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "ui/mixer/model/MixerStores.h"

namespace tembrel::bench {

// Created once and never destroyed. argc and argv are static because QApplication requires them to
// stay valid for its lifetime.
inline QApplication& benchApplication() {
    static int argc = 1;
    static char name[] = "tembrel-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct MixerBenchWorld {
    // Members are initialized in declaration order: loop uses clock and hw uses loop, so they must
    // stay above those that depend on them.
    VirtualClock clock;
    RunLoop loop{clock};
    SimulatedAudioHardware hw{loop};
    SimulatedWorkspace ws{1};
    std::unique_ptr<Preferences> defaults;
    std::shared_ptr<OutputDeviceStore> devices;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<MasterVolumeStore> master;
    std::shared_ptr<ProcessTapManager> manager;
    std::unique_ptr<PresetStore> presets;

    // folder: persist the preferences there (as the program does); none: in memory.
    MixerBenchWorld(int applications, const std::optional<std::filesystem::path>& folder) {
        // Becomes the process's main loop for the life of the world; the destructor sets it back
        // to null.
        RunLoop::setMain(&loop);
        defaults = folder ? std::make_unique<Preferences>(*folder) : std::make_unique<Preferences>();
        SimDeviceSpec speakers;
        speakers.uid = "speakers";
        speakers.name = "Speakers";
        hw.addDevice(speakers);
        for (int i = 0; i < applications; ++i) {
            // For example, 3 applications get pids 1000, 1001 and 1002, each with a
            // running-application entry and a playing process.
            const std::int32_t pid = 1000 + i;
            ws.addRunningApplication(RunningApplication{pid, "Application " + std::to_string(i),
                                                        "org.example.app" + std::to_string(i), std::nullopt});
            SimProcessSpec spec;
            spec.pid = pid;
            spec.playing = true;
            spec.signal = SimSignal::sine(440, 0.1f);
            hw.addProcess(spec);
        }
        devices = OutputDeviceStore::create(hw, *defaults, loop);
        // Drains the loop after the device store is created and before the stores that take it are
        // built.
        loop.runUntilIdle();
        settings = std::make_unique<AppSettings>(*defaults);
        master = MasterVolumeStore::create(devices, hw, *defaults);
        manager = ProcessTapManager::create(master, devices, *settings, hw, ws, *defaults, loop, {});
        presets = std::make_unique<PresetStore>(*defaults);
        manager->refreshProcesses();
    }
    ~MixerBenchWorld() {
        // Runs before any member is destroyed, because members are destroyed in reverse order only
        // after this body has run.
        manager->stop();
        RunLoop::setMain(nullptr);
    }

    // Settings, presets and defaults are lent as raw pointers, which stay valid only while this
    // world exists.
    MixerStores stores() { return {manager, devices, master, settings.get(), presets.get(), defaults.get()}; }
};

}  // namespace tembrel::bench
