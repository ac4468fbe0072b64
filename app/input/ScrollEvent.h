#pragma once

namespace tembrel {

// What a scroll over the tray icon tells: the vertical delta, whether it is in
// precise (pixel) units or in lines, and whether the user's setting inverts
// the direction relative to the device.
struct ScrollEvent {
    float scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    bool isDirectionInvertedFromDevice = false;
};

struct ScreenPoint {
    double x = 0;
    double y = 0;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    ScreenRect grownBy(double d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
    bool contains(ScreenPoint p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

}  // namespace tembrel
