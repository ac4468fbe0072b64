#pragma once

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace tembrel::test {

// A virtual clock with a run loop on it, installed as the main run loop for
// the life of the fixture.
struct VirtualTime {
    VirtualClock clock;
    RunLoop loop{clock};

    VirtualTime() { RunLoop::setMain(&loop); }
    ~VirtualTime() { RunLoop::setMain(nullptr); }
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    void advance(double s) { loop.advance(seconds(s)); }
    void runUntilIdle() { loop.runUntilIdle(); }
    double now() const { return toSeconds(clock.now()); }
};

}  // namespace tembrel::test
