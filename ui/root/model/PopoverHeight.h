#pragma once

#include <functional>

namespace tembrel {

// The height the popover content asks for: the measured header block plus
// content column when that is positive and fits the maximum, else the
// maximum. A new height is reported only when it moved more than half a
// point from the one last reported (or from the first, which is not
// reported), and only to a callback that is there.
class PopoverHeight {
public:
    static constexpr double reportThreshold = 0.5;

    PopoverHeight(double maxHeight, std::function<void(double)> onPreferredHeightChange);

    static double preferredHeight(double headerHeight, double contentHeight, double maxHeight);
    double preferredHeight() const { return preferredHeight(headerHeight_, contentHeight_, maxHeight_); }
    double maxHeight() const { return maxHeight_; }
    double headerHeight() const { return headerHeight_; }
    double contentHeight() const { return contentHeight_; }

    // Both heights of one measurement, so a half-measured sum is never reported.
    void measured(double headerHeight, double contentHeight);

private:
    double maxHeight_;
    std::function<void(double)> onChange_;
    double headerHeight_ = 0;
    double contentHeight_ = 0;
    double lastReported_;
};

}  // namespace tembrel
