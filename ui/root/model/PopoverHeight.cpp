/*
 * Keeps the last measured header and content heights, derives the popover's preferred height from
 * them and reports it only when it has moved past the threshold.
 */
#include "ui/root/model/PopoverHeight.h"

#include <cmath>

namespace tembrel {

PopoverHeight::PopoverHeight(double maxHeight, std::function<void(double)> onPreferredHeightChange)
    : maxHeight_(maxHeight), onChange_(std::move(onPreferredHeightChange)), lastReported_(preferredHeight()) {}

double PopoverHeight::preferredHeight(double headerHeight, double contentHeight, double maxHeight) {
    const double sum = headerHeight + contentHeight;
    // With a maximum of 640: 100 + 300 gives 400, while a sum of 0 or of 700 gives 640.
    return sum > 0 && sum <= maxHeight ? sum : maxHeight;
}

void PopoverHeight::measured(double headerHeight, double contentHeight) {
    headerHeight_ = headerHeight;
    contentHeight_ = contentHeight;
    const double preferred = preferredHeight();
    // A change of 0.5 or less is dropped without updating lastReported_, so slow drift is reported
    // once it totals more than 0.5; for example, going from 640 to 639.7 reports nothing.
    if (!(std::abs(preferred - lastReported_) > reportThreshold)) return;
    lastReported_ = preferred;
    if (onChange_) onChange_(preferred);
}

}  // namespace tembrel
