/*
 * Checks that AudioLevelMeter keeps the largest peak raised since the last take, ignores NaN and
 * limits peaks to 1. While its lock is held elsewhere, raise does not wait: it returns false and
 * drops the peak.
 */
#include "engine/devices/AudioLevelMeter.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>

namespace tembrel {
namespace {

TEST(AudioLevelMeter, KeepsTheLargestPeakLimitedToOneUntilTaken) {
    AudioLevelMeter meter;
    EXPECT_TRUE(meter.raise(0.4f));
    EXPECT_TRUE(meter.raise(0.2f));
    EXPECT_TRUE(meter.raise(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(meter.take(), 0.4f);
    EXPECT_EQ(meter.take(), 0.0f);
    meter.raise(1.7f);
    EXPECT_EQ(meter.take(), 1.0f);
}

TEST(AudioLevelMeter, RaiseIsSkippedWhileTheLockIsHeld) {
    AudioLevelMeter meter;
    {
        std::lock_guard holder(meter.lock());
        EXPECT_FALSE(meter.raise(0.8f));
    }
    EXPECT_EQ(meter.take(), 0.0f);
}

}  // namespace
}  // namespace tembrel
