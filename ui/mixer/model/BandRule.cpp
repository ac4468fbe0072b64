/*
 * Helpers for the three EQ bands: snapping a slider value to the half-step grid, formatting a
 * value for display, and reading or replacing one band of an AppEQ by its EQBand.
 */
#include "ui/mixer/model/BandRule.h"

#include <cmath>
#include <cstdio>

namespace tembrel {

float snapBand(float v) {
    // Example: 0.55 becomes 0; 0.6 doubles to 1.2, rounds to 1 and gives 0.5; 1.3 doubles to 2.6,
    // rounds to 3 and gives 1.5.
    if (std::fabs(v) < 0.6f) return 0;
    return std::round(2 * v) / 2;
}

std::string bandValueText(float v) {
    if (v == 0) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", static_cast<double>(v));
    return text;
}

AppEQ withBand(AppEQ eq, EQBand band, float value) {
    switch (band) {
        case EQBand::bass: eq.bass = value; break;
        case EQBand::treble: eq.treble = value; break;
        case EQBand::voice: eq.voice = value; break;
    }
    return eq;
}

float bandValue(const AppEQ& eq, EQBand band) {
    switch (band) {
        case EQBand::bass: return eq.bass;
        case EQBand::treble: return eq.treble;
        case EQBand::voice: return eq.voice;
    }
    // Reached only for an EQBand value outside the three enumerators.
    return 0;
}

}  // namespace tembrel
