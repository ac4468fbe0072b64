/*
 * Places the visualizer's bars. Each bar's height scales the shared level by that bar's own
 * profile entry, within a floor and a ceiling.
 */
#include "ui/header/model/EqualizerGeometry.h"

#include <algorithm>

namespace tembrel {

double EqualizerGeometry::spacing(double width) { return std::max(minimumSpacing, spacingFraction * width); }

double EqualizerGeometry::barHeight(double height, double level, double profile) {
    // The height is level × profile × height, clamped to between 0.14 × height and height. For
    // example, with height 20, level 0.5 and profile 0.6 gives 6, while level 0.1 gives 1.2, which
    // is raised to the floor of 2.8.
    return std::max(floorFraction * height, std::min(height, level * profile * height));
}

std::vector<EqualizerGeometry::Bar> EqualizerGeometry::bars(double width, double height, float level,
                                                            const std::vector<double>& profile) {
    std::vector<Bar> out;
    // Written as !(height > 0) so that a NaN height also yields no bars.
    if (profile.empty() || !(height > 0)) return out;
    const double gap = spacing(width);
    const double n = static_cast<double>(profile.size());
    // For example, width 100 with 5 bars gives a gap of max(3, 2) = 3 and a bar width of (100 −
    // 12) / 5 = 17.6.
    const double barWidth = (width - gap * (n - 1)) / n;
    if (!(barWidth > 0)) return out;
    out.reserve(profile.size());
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const double h = barHeight(height, static_cast<double>(level), profile[i]);
        out.push_back({static_cast<double>(i) * (barWidth + gap), (height - h) / 2, barWidth, h});
    }
    return out;
}

}  // namespace tembrel
