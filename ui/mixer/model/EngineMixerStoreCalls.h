/*
 * Declares the MixerStoreCalls implementation that keeps its own MixerStores handles and passes
 * each operation straight to them.
 */
#pragma once

#include "ui/mixer/model/MixerStoreCalls.h"
#include "ui/mixer/model/MixerStores.h"

namespace tembrel {

// The mixer's calls forwarded to the real stores.
class EngineMixerStoreCalls : public MixerStoreCalls {
public:
    // Takes the handles by value and moves them in. This object then co-owns the three shared
    // stores, while the settings, preset store and preferences pointers are only borrowed and must
    // outlive it.
    explicit EngineMixerStoreCalls(MixerStores stores) : stores_(std::move(stores)) {}

    void setVolume(std::int32_t pid, float volume) override;
    void setMuted(bool muted, std::int32_t pid) override;
    void togglePin(std::int32_t pid) override;
    void setOutputDevice(const std::optional<std::string>& uid, std::int32_t pid) override;
    void setEQ(std::int32_t pid, float bass, float treble, float voice) override;
    void moveProcess(std::int32_t from, std::int32_t to) override;
    void movePinnedApp(const std::string& from, const std::string& to) override;
    void openApp(const std::string& bundleID) override;
    void unpin(const std::string& bundleID) override;
    void applyPresetLevels(const PresetLevels& levels) override;
    PresetLevels currentLevels() const override;
    float gain() const override;
    void setGain(float value) override;
    void setActivePresetID(std::optional<Uuid> id) override;
    void savePreset(const std::string& name, const PresetLevels& levels, std::optional<float> outputVolume) override;
    void deletePreset(Uuid id) override;

private:
    MixerStores stores_;
};

}  // namespace tembrel
