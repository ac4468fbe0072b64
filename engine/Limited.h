#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace tembrel {

// A value from outside (stored data) brought into [low, high]; one that is
// absent or not finite takes the fallback, since NaN would pass a plain clamp.
inline float limitedOr(std::optional<float> value, float low, float high, float fallback) {
    if (!value || !std::isfinite(*value)) return fallback;
    return std::clamp(*value, low, high);
}

}  // namespace tembrel
