#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings/Preset.h"
#include "platform/core/Uuid.h"

namespace tembrel {

// The store operations the mixer's controls call, in the stores' own terms.
// The views call nothing else; the program forwards them to the tap manager,
// the master volume store and the preset store (EngineMixerStoreCalls).
class MixerStoreCalls {
public:
    virtual ~MixerStoreCalls() = default;

    // Tap manager.
    virtual void setVolume(std::int32_t pid, float volume) = 0;
    virtual void setMuted(bool muted, std::int32_t pid) = 0;
    virtual void togglePin(std::int32_t pid) = 0;
    virtual void setOutputDevice(const std::optional<std::string>& uid, std::int32_t pid) = 0;
    virtual void setEQ(std::int32_t pid, float bass, float treble, float voice) = 0;
    virtual void moveProcess(std::int32_t from, std::int32_t to) = 0;
    virtual void movePinnedApp(const std::string& from, const std::string& to) = 0;
    virtual void openApp(const std::string& bundleID) = 0;
    virtual void unpin(const std::string& bundleID) = 0;
    virtual void applyPresetLevels(const PresetLevels& levels) = 0;
    virtual PresetLevels currentLevels() const = 0;

    // Master volume store.
    virtual float gain() const = 0;
    virtual void setGain(float value) = 0;

    // Preset store.
    virtual void setActivePresetID(std::optional<Uuid> id) = 0;
    virtual void savePreset(const std::string& name, const PresetLevels& levels, std::optional<float> outputVolume) = 0;
    virtual void deletePreset(Uuid id) = 0;
};

}  // namespace tembrel
