#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/input/ScrollEvent.h"

namespace tembrel {

class AppSettings;
class MasterVolumeStore;

// Scrolling over the tray icon changes the output volume and shows the HUD,
// while the setting is on and there is a tray icon. Main thread only.
class StatusItemScroll {
public:
    static constexpr double hitMargin = 2;  // around the icon, on every side
    static constexpr float preciseStep = 0.004f;
    static constexpr float lineStep = 0.03f;
    // One notch of a wheel in the tray host's scroll deltas.
    static constexpr int trayDeltaPerLine = 120;

    struct Geometry {
        // The tray icon's area on screen; none without a tray icon (window mode).
        std::function<std::optional<ScreenRect>()> statusButtonRect;
        // The mouse position now, read when the event is handled.
        std::function<ScreenPoint()> mouseLocation;
    };

    StatusItemScroll(const AppSettings& settings, std::shared_ptr<MasterVolumeStore> masterVolume,
                     std::function<void()> showOutputVolumeHUD, Geometry geometry);

    // True when the event was over the icon and acted on; the caller then
    // swallows it, otherwise passes it on.
    bool handleStatusItemScroll(const ScrollEvent& event);
    void adjustOutputVolumeByScroll(const ScrollEvent& event);
    // A scroll the tray host has already found over our icon (its delta in
    // eighths of a degree, 120 a notch, positive away from the user). Only
    // vertical scrolling counts, and only while the setting is on.
    bool handleTrayScroll(int delta, std::string_view orientation);

private:
    const AppSettings& settings_;
    std::shared_ptr<MasterVolumeStore> masterVolume_;
    std::function<void()> showOutputVolumeHUD_;
    Geometry geometry_;
};

}  // namespace tembrel
