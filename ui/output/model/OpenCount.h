#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// How many openings of the mixer have been counted for the output card's
// hint, stored under "Tembrel.openCount". Every view holding the count of
// the same preferences gets the same object, so the window and the popover
// see each counted opening at once. Main thread only.
class OpenCount {
public:
    static constexpr const char* key = "Tembrel.openCount";
    static constexpr std::int64_t hintOpenings = 3;

    static std::shared_ptr<OpenCount> shared(Preferences& defaults);

    explicit OpenCount(Preferences& defaults);
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    const Published<std::int64_t>& value() const { return value_; }

    // Counts one opening: a stored value of 2 or less rises by one, anything
    // above stays (0 → 1 → 2 → 3 → 3). Absent reads as 0. Live holders see
    // the new value.
    static void recordOpen(Preferences& defaults);

private:
    void reload();

    Preferences& defaults_;
    Published<std::int64_t> value_;
    Cancellable reloading_;  // a count stored from outside is published
};

}  // namespace tembrel
