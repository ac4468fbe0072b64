#pragma once

#include <optional>

namespace tembrel {

// The geometry and snapping of the mixer's volume slider: the knob travels
// from 5 points inside the leading edge to 5 inside the trailing edge, and a
// tick above the track marks where 1.0 lies.
struct TickedSliderModel {
    float lower = 0;
    float upper = 1;
    float snapThreshold = 0;

    static constexpr double inset = 5;
    static constexpr double tickWidth = 1.5;
    static constexpr double tickHeight = 7;

    struct Point {
        double x = 0;
        double y = 0;
    };

    // A value strictly closer than the snap distance to 1.0 becomes exactly 1.0.
    float snapped(float v) const;
    // Where along the range v lies; 0 for an empty range (lower == upper).
    double fraction(float v) const;
    // The value under a knob centre at x in a slider w wide, kept in the range.
    float valueAt(double x, double w) const;
    double knobX(float v, double w) const;
    // The tick's centre in a slider w × h; none for an empty range.
    std::optional<Point> tickCentre(double w, double h) const;
};

}  // namespace tembrel
