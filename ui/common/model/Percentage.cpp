#include "ui/common/model/Percentage.h"

#include <cmath>
#include <cstdint>

namespace tembrel {

std::string percentageText(float value) {
    const float percent = value * 100.0f;
    // 2^63 is exact in float; anything at or beyond it would overflow the cast.
    constexpr float limit = 9223372036854775808.0f;
    if (!std::isfinite(percent) || percent >= limit || percent < -limit) return "\u2014";
    return std::to_string(static_cast<std::int64_t>(std::trunc(percent))) + "%";
}

}  // namespace tembrel
