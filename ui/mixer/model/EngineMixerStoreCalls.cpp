/*
 * Forwards each MixerStoreCalls operation one to one to the store that owns it. Per-process,
 * pinning, ordering and preset-level calls go to the tap manager, gain goes to the master volume
 * store, and preset selection, saving and deletion go to the preset store. No call adds logic of
 * its own, so argument order and behaviour are those of the store methods. Each call dereferences
 * the held pointer, so the matching MixerStores member must be set.
 */
#include "ui/mixer/model/EngineMixerStoreCalls.h"

namespace tembrel {

void EngineMixerStoreCalls::setVolume(std::int32_t pid, float volume) { stores_.tapManager->setVolume(pid, volume); }
void EngineMixerStoreCalls::setMuted(bool muted, std::int32_t pid) { stores_.tapManager->setMuted(muted, pid); }
void EngineMixerStoreCalls::togglePin(std::int32_t pid) { stores_.tapManager->togglePin(pid); }
void EngineMixerStoreCalls::setOutputDevice(const std::optional<std::string>& uid, std::int32_t pid) {
    stores_.tapManager->setOutputDevice(uid, pid);
}
void EngineMixerStoreCalls::setEQ(std::int32_t pid, float bass, float treble, float voice) {
    stores_.tapManager->setEQ(pid, bass, treble, voice);
}
void EngineMixerStoreCalls::moveProcess(std::int32_t from, std::int32_t to) {
    stores_.tapManager->moveProcess(from, to);
}
void EngineMixerStoreCalls::movePinnedApp(const std::string& from, const std::string& to) {
    stores_.tapManager->movePinnedApp(from, to);
}
void EngineMixerStoreCalls::openApp(const std::string& bundleID) { stores_.tapManager->openApp(bundleID); }
void EngineMixerStoreCalls::unpin(const std::string& bundleID) { stores_.tapManager->unpin(bundleID); }
void EngineMixerStoreCalls::applyPresetLevels(const PresetLevels& levels) {
    stores_.tapManager->applyPresetLevels(levels);
}
PresetLevels EngineMixerStoreCalls::currentLevels() const { return stores_.tapManager->currentLevels(); }
// Reads the value the master volume store has published at the moment of the call.
float EngineMixerStoreCalls::gain() const { return stores_.masterVolumeStore->gain().value(); }
void EngineMixerStoreCalls::setGain(float value) { stores_.masterVolumeStore->setGain(value); }
// presetStore is a raw pointer owned by the program, not by this object.
void EngineMixerStoreCalls::setActivePresetID(std::optional<Uuid> id) { stores_.presetStore->setActivePresetID(id); }
void EngineMixerStoreCalls::savePreset(const std::string& name, const PresetLevels& levels,
                                       std::optional<float> outputVolume) {
    stores_.presetStore->save(name, levels, outputVolume);
}
void EngineMixerStoreCalls::deletePreset(Uuid id) { stores_.presetStore->deletePreset(id); }

}  // namespace tembrel
