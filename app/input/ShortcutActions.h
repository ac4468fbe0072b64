#pragma once

#include <memory>

#include "app/hud/VolumeHUD.h"
#include "app/input/TapManagerControls.h"
#include "app/shortcuts/ShortcutAction.h"

namespace tembrel {

class MasterVolumeStore;
class PresetStore;

// What each global shortcut does, confirmed by the HUD, and what the mute key
// does. All arithmetic is in 32-bit float. Main thread only.
class ShortcutActions {
public:
    static constexpr const char* noFrontAppMessage = "This app isn't playing audio";
    static constexpr const char* noPresetsMessage = "No presets saved yet";
    static constexpr const char* presetTitlePrefix = "Preset: ";
    static constexpr const char* outputVolumeTitle = "Output volume";

    ShortcutActions(std::shared_ptr<TapManagerControls> tapManager, std::shared_ptr<MasterVolumeStore> masterVolume,
                    PresetStore& presets, std::shared_ptr<VolumeHUD> hud);

    void handleShortcut(ShortcutAction action);
    // The HUD for the software output volume.
    void showOutputVolumeHUD();
    // Toggles the software mute unless the target device has a volume of its own.
    void handleMuteKey();

    // The front application's next volume, snapped to a tenth and at least 0.
    static float appVolumeStepped(float volume, bool up);
    // The output gain's next point on the 1/16 grid, at least 0.
    static float outputGainStepped(float gain, bool up);

private:
    void handleAppAction(ShortcutAction action);
    void handleNextPreset();
    void showMessage(const char* title);

    std::shared_ptr<TapManagerControls> tapManager_;
    std::shared_ptr<MasterVolumeStore> masterVolume_;
    PresetStore& presets_;
    std::shared_ptr<VolumeHUD> hud_;
};

}  // namespace tembrel
