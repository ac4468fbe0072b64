#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace tembrel {

// A value from outside (stored data) brought into [low, high]; one that is
// absent or not finite takes the fallback, since NaN would pass a plain clamp.
// −0 comes out as +0 (clamp keeps −0 against a bound of 0, and −0 + 0 is +0),
// so it is never stored or published.
inline float limitedOr(std::optional<float> value, float low, float high, float fallback) {
    if (!value || !std::isfinite(*value)) return fallback;
    return std::clamp(*value, low, high) + 0.0f;
}

}  // namespace tembrel
