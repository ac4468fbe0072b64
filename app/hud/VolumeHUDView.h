#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/workspace/RunningApplication.h"

namespace tembrel {

// What one show of the HUD displays, with the rules the panel draws by. A
// negative level selects the message form: the title on up to two lines, no
// bar and no percentage.
struct VolumeHUDView {
    std::string title;
    float level = 0;
    bool isMuted = false;
    std::optional<AppIcon> icon;
    float maxLevel = 1;

    bool isMessage() const { return level < 0; }
    // The filled share of the bar, 0…1; 0 while muted and when the maximum is
    // not positive (no division by zero).
    float barFraction() const;
    // "Muted", else the level in percent rounded half away from zero ("13%" for 0.125).
    std::string valueText() const;
    // The symbol drawn when there is no icon.
    std::string_view symbolName() const;

    bool operator==(const VolumeHUDView&) const = default;
};

// The level × 100 computed in 32-bit float, rounded half away from zero, with "%".
std::string hudPercentText(float level);

}  // namespace tembrel
