/*
 * Two clocks: the steady one reads std::chrono::steady_clock and really sleeps, while the virtual
 * one just advances its stored time. Both ignore non-positive durations.
 */
#include "platform/core/Clock.h"

#include <thread>

namespace tembrel {

TimePoint SteadyClock::now() const {
    return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::sleepFor(Duration d) {
    if (d > Duration::zero()) std::this_thread::sleep_for(d);
}

void VirtualClock::sleepFor(Duration d) {
    if (d > Duration::zero()) setNow(now() + d);
}

}  // namespace tembrel
