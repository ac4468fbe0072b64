/*
 * Maps slider values to knob positions and back across the track between the two insets, snaps
 * values near 1.0, and places the tick over 1.0. All of them go through fraction(), which gives 0
 * for an empty range.
 */
#include "ui/common/model/TickedSliderModel.h"

#include <algorithm>
#include <cmath>

namespace tembrel {

float TickedSliderModel::snapped(float v) const { return std::fabs(v - 1.0f) < snapThreshold ? 1.0f : v; }

double TickedSliderModel::fraction(float v) const {
    if (upper == lower) return 0;
    const double lo = static_cast<double>(lower);
    return (static_cast<double>(v) - lo) / (static_cast<double>(upper) - lo);
}

float TickedSliderModel::valueAt(double x, double w) const {
    const double travel = w - 2 * inset;
    // For w = 110 the travel is 100, so x = 55 gives f = 0.5, which is 1.0 in a range of 0 to 2;
    // an x before the inset clamps to lower.
    const double f = travel > 0 ? std::clamp((x - inset) / travel, 0.0, 1.0) : 0.0;
    const double lo = static_cast<double>(lower);
    return static_cast<float>(lo + f * (static_cast<double>(upper) - lo));
}

double TickedSliderModel::knobX(float v, double w) const {
    const double f = std::isfinite(v) ? std::clamp(fraction(v), 0.0, 1.0) : 0.0;
    return inset + (w - 2 * inset) * f;
}

std::optional<TickedSliderModel::Point> TickedSliderModel::tickCentre(double w, double h) const {
    if (upper == lower) return std::nullopt;
    // Not clamped: a range without 1.0 puts the tick outside, as it should.
    return Point{inset + (w - 2 * inset) * fraction(1.0f), h / 2 - tickHeight};
}

}  // namespace tembrel
