#pragma once

#include <memory>

#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/settings/PresetStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// The stores the mixer's views observe and call. The settings, the preset
// store and the preferences belong to the program and outlive every view.
struct MixerStores {
    std::shared_ptr<ProcessTapManager> tapManager;
    std::shared_ptr<OutputDeviceStore> outputDeviceStore;
    std::shared_ptr<MasterVolumeStore> masterVolumeStore;
    const AppSettings* settings = nullptr;
    PresetStore* presetStore = nullptr;
    Preferences* defaults = nullptr;  // for the views' own stored flags
};

}  // namespace tembrel
