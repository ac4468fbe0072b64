#pragma once

#include <memory>

#include "engine/devices/OutputDeviceStore.h"
#include "engine/taps/RealtimeGain.h"
#include "platform/audio/AudioHardware.h"
#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// The software output volume (0…1.5) and mute. Mirrors the effective gain
// (0 while muted) into the master gain cell every tap reads. The stored gain
// is read at creation and again when it comes from outside. Main thread only.
class MasterVolumeStore : public std::enable_shared_from_this<MasterVolumeStore> {
public:
    static constexpr float step = 0.0625f;  // one media-key step, 1/16
    static constexpr float maxGain = 1.5f;
    static constexpr const char* gainKey = "Tembrel.masterGain";

    static std::shared_ptr<MasterVolumeStore> create(std::shared_ptr<OutputDeviceStore> outputDeviceStore,
                                                     AudioHardware& hardware, Preferences& defaults);
    MasterVolumeStore(const MasterVolumeStore&) = delete;
    MasterVolumeStore& operator=(const MasterVolumeStore&) = delete;

    const Published<float>& gain() const { return gain_; }
    const Published<bool>& isMuted() const { return isMuted_; }
    const std::shared_ptr<RealtimeGain>& realtimeGain() const { return realtimeGain_; }

    // Plain assignments (bindings): publish and write the cell, store nothing.
    void assignGain(float value);
    void setIsMuted(bool muted);

    // Unmutes, limits to 0…1.5 and stores.
    void setGain(float value);
    // Media keys: act only when the target device has no settable hardware
    // volume (or there is no target device); they unmute and store.
    void volumeUp();
    void volumeDown();
    bool hasHardwareVolume() const;

private:
    MasterVolumeStore(std::shared_ptr<OutputDeviceStore> outputDeviceStore, AudioHardware& hardware,
                      Preferences& defaults);

    void writeCell();
    void stepGain(float delta);

    Published<float> gain_{1.0f};
    Published<bool> isMuted_{false};
    std::shared_ptr<RealtimeGain> realtimeGain_;
    std::shared_ptr<OutputDeviceStore> outputDeviceStore_;
    AudioHardware& hardware_;
    Preferences& defaults_;
    Cancellable reloading_;  // a gain stored from outside is taken as at start
};

}  // namespace tembrel
