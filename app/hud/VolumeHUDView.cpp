/*
 * Derives what the HUD draws from a view: the bar's filled share, the percentage or "Muted" text,
 * and the symbol shown without an icon, with the message form taking a symbol of its own.
 */
#include "app/hud/VolumeHUDView.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tembrel {

float VolumeHUDView::barFraction() const {
    if (isMuted || !(maxLevel > 0.0f)) return 0.0f;
    const float fraction = level / maxLevel;
    if (!(fraction > 0.0f)) return 0.0f;  // also NaN
    // With level 3 and maxLevel 2 the fraction is 1.5 and comes back as 1; level 0.5 with maxLevel
    // 2 gives 0.25.
    return std::min(fraction, 1.0f);
}

std::string VolumeHUDView::valueText() const {
    if (isMuted) return "Muted";
    return hudPercentText(level);
}

std::string_view VolumeHUDView::symbolName() const {
    if (isMessage()) return "slider.horizontal.3";
    if (isMuted) return "speaker.slash.fill";
    return "speaker.wave.2.fill";
}

std::string hudPercentText(float level) {
    // 0.125 becomes 12.5 and rounds to 13, giving "13%"; infinities and NaN print as "0%".
    float percent = std::round(level * 100.0f);
    if (!std::isfinite(percent) || percent == 0.0f) percent = 0.0f;  // also turns -0 into 0
    // Whole already; printed in full, whatever its size.
    std::array<char, 64> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), percent, std::chars_format::fixed, 0);
    return std::string(digits.data(), result.ptr) + "%";
}

}  // namespace tembrel
