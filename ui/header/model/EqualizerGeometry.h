#pragma once

#include <vector>

namespace tembrel {

// Where the level visualizer's bars stand in a W × H area: equal widths
// sharing what the spacing leaves, vertically centred, each at least 14 % of
// H high and at most H.
struct EqualizerGeometry {
    struct Bar {
        double x, y, width, height;
        bool operator==(const Bar&) const = default;
    };

    static constexpr double floorFraction = 0.14;
    static constexpr double minimumSpacing = 3;
    static constexpr double spacingFraction = 0.02;

    static double spacing(double width);
    static double barHeight(double height, double level, double profile);
    // No bars when the profile is empty or the spacing leaves no width.
    static std::vector<Bar> bars(double width, double height, float level, const std::vector<double>& profile);
};

}  // namespace tembrel
