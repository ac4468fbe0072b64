/*
 * Maps scrolls over the tray icon to output-gain steps and the output HUD. Wheel events go through
 * handleStatusItemScroll, which checks the setting and hit-tests the mouse; tray-host scrolls go
 * through handleTrayScroll, which the host has already hit-tested. Both end in
 * adjustOutputVolumeByScroll.
 */
#include "app/input/StatusItemScroll.h"

#include <cctype>
#include <string>

#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"

namespace tembrel {

StatusItemScroll::StatusItemScroll(const AppSettings& settings, std::shared_ptr<MasterVolumeStore> masterVolume,
                                   std::function<void()> showOutputVolumeHUD, Geometry geometry)
    : settings_(settings),
      masterVolume_(std::move(masterVolume)),
      showOutputVolumeHUD_(std::move(showOutputVolumeHUD)),
      geometry_(std::move(geometry)) {}

bool StatusItemScroll::handleStatusItemScroll(const ScrollEvent& event) {
    if (!settings_.scrollToAdjust().value() || !geometry_.statusButtonRect || !geometry_.mouseLocation) return false;
    const std::optional<ScreenRect> button = geometry_.statusButtonRect();
    if (!button) return false;
    // With a button at x 100 and width 20, the grown rect covers 98 up to but not including 122.
    if (!button->grownBy(hitMargin).contains(geometry_.mouseLocation())) return false;
    adjustOutputVolumeByScroll(event);
    return true;
}

void StatusItemScroll::adjustOutputVolumeByScroll(const ScrollEvent& event) {
    float delta = event.scrollingDeltaY;
    if (event.isDirectionInvertedFromDevice) delta = -delta;
    // A 10-pixel precise scroll gives 0.04 and one line gives 0.03; no bound is applied to the sum
    // passed to setGain.
    const float step = event.hasPreciseScrollingDeltas ? delta * preciseStep : delta * lineStep;
    if (step == 0.0f) return;
    masterVolume_->setGain(masterVolume_->gain().value() + step);
    if (showOutputVolumeHUD_) showOutputVolumeHUD_();
}

bool StatusItemScroll::handleTrayScroll(int delta, std::string_view orientation) {
    // Hosts differ in the case of the orientation's name.
    std::string lower(orientation);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool vertical = lower == "vertical";
    if (!settings_.scrollToAdjust().value() || !vertical) return false;
    // A delta of 240 is two notches, so the gain rises by 0.06; tray deltas are never treated as
    // inverted.
    const float lines = static_cast<float>(delta) / static_cast<float>(trayDeltaPerLine);
    adjustOutputVolumeByScroll(ScrollEvent{lines, false, false});
    return true;
}

}  // namespace tembrel
