#pragma once

#include "app/hud/VolumeHUDView.h"
#include "platform/core/Clock.h"

namespace tembrel {

// The window the HUD shows in: created once on the first show and kept for
// the life of the process. The HUD decides when; the panel only draws.
class VolumeHUDPanel {
public:
    virtual ~VolumeHUDPanel() = default;
    // Updates the content, places the panel, sets it fully opaque and shows it
    // in front without taking focus. Stops a fade that is running.
    virtual void present(const VolumeHUDView& view) = 0;
    // Starts fading the panel to transparent over the duration.
    virtual void fadeOut(Duration duration) = 0;
    // Takes the panel off screen (it stays for the next show).
    virtual void orderOut() = 0;
};

}  // namespace tembrel
