/*
 * Carries out each shortcut against the tap manager, master volume and presets, then shows the HUD
 * with values read back after the change. Application shortcuts act on the frontmost process and
 * clear the active preset; output shortcuts step or toggle the software gain and mute; the preset
 * shortcut applies the next saved preset. With no front process or no preset, a title-only message
 * is shown instead.
 */
#include "app/input/ShortcutActions.h"

#include <algorithm>
#include <cmath>

#include "engine/devices/MasterVolumeStore.h"
#include "engine/settings/PresetStore.h"

namespace tembrel {

ShortcutActions::ShortcutActions(std::shared_ptr<TapManagerControls> tapManager,
                                 std::shared_ptr<MasterVolumeStore> masterVolume, PresetStore& presets,
                                 std::shared_ptr<VolumeHUD> hud)
    : tapManager_(std::move(tapManager)),
      masterVolume_(std::move(masterVolume)),
      presets_(presets),
      hud_(std::move(hud)) {}

float ShortcutActions::appVolumeStepped(float volume, bool up) {
    const float next = up ? volume + 0.1f : volume - 0.1f;
    // std::round rounds halves away from zero; every step stays in float.
    const float snapped = std::round(next / 0.1f) * 0.1f;
    return std::max(snapped, 0.0f);
}

float ShortcutActions::outputGainStepped(float gain, bool up) {
    const float next = up ? gain + 0.0625f : gain - 0.0625f;
    // From 0.53 up, 0.5925 × 16 = 9.48 rounds to 9, giving 0.5625; a gain already on the grid
    // moves by exactly one sixteenth.
    const float snapped = std::round(next * 16.0f) * 0.0625f;
    return std::max(snapped, 0.0f);
}

void ShortcutActions::handleShortcut(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::appVolumeUp:
        case ShortcutAction::appVolumeDown:
        case ShortcutAction::appMute: handleAppAction(action); return;
        case ShortcutAction::outputVolumeUp:
            // Each output case reads the store's current value, writes the change, then shows the
            // HUD, which reads the values again.
            masterVolume_->setGain(outputGainStepped(masterVolume_->gain().value(), true));
            showOutputVolumeHUD();
            return;
        case ShortcutAction::outputVolumeDown:
            masterVolume_->setGain(outputGainStepped(masterVolume_->gain().value(), false));
            showOutputVolumeHUD();
            return;
        case ShortcutAction::outputMute:
            masterVolume_->setIsMuted(!masterVolume_->isMuted().value());
            showOutputVolumeHUD();
            return;
        case ShortcutAction::nextPreset: handleNextPreset(); return;
    }
}

void ShortcutActions::handleAppAction(ShortcutAction action) {
    const std::optional<AudioProcess> front = tapManager_->frontmostProcess();
    if (!front) {
        showMessage(noFrontAppMessage);
        return;
    }
    const std::int32_t pid = front->id;
    if (action == ShortcutAction::appMute)
        tapManager_->setMuted(!front->isMuted, pid);
    else
        tapManager_->setVolume(pid, appVolumeStepped(front->volume, action == ShortcutAction::appVolumeUp));
    // A change made by hand means the levels no longer match the active preset.
    presets_.setActivePresetID(std::nullopt);

    // The published row holds the change; the row read before stands in when it is gone.
    AudioProcess row = *front;
    for (const AudioProcess& process : tapManager_->processes()) {
        if (process.id == pid) {
            row = process;
            break;
        }
    }
    // The app HUD's bar spans 0…2, so a volume of 1 fills half the bar and reads "100%".
    hud_->show(row.name, row.volume, row.isMuted, row.icon, 2.0f);
}

void ShortcutActions::handleNextPreset() {
    const std::optional<Preset> preset = presets_.nextPreset();
    if (!preset) {
        showMessage(noPresetsMessage);
        return;
    }
    tapManager_->applyPresetLevels(preset->levels);
    if (preset->outputVolume) masterVolume_->setGain(*preset->outputVolume);
    presets_.setActivePresetID(preset->id);
    // The negative level selects the message form: only the title is drawn, with no bar or
    // percentage.
    hud_->show(presetTitlePrefix + preset->name, -1.0f, false, std::nullopt, 1.0f);
}

void ShortcutActions::showMessage(const char* title) { hud_->show(title, -1.0f, false, std::nullopt, 1.0f); }

void ShortcutActions::showOutputVolumeHUD() {
    hud_->show(outputVolumeTitle, masterVolume_->gain().value(), masterVolume_->isMuted().value(), std::nullopt,
               MasterVolumeStore::maxGain);
}

void ShortcutActions::handleMuteKey() {
    if (!masterVolume_->hasHardwareVolume()) masterVolume_->setIsMuted(!masterVolume_->isMuted().value());
}

}  // namespace tembrel
