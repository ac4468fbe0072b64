/*
 * Implements the shared peak cell. raise() is the audio threads' path and never waits, while
 * take() is the main thread's read-and-clear, which does wait. Both guard peak_ with one spin
 * lock.
 */
#include "engine/devices/AudioLevelMeter.h"

#include <algorithm>
#include <mutex>

namespace tembrel {

namespace {
constinit AudioLevelMeter sharedMeter;
}  // namespace

AudioLevelMeter& AudioLevelMeter::shared() noexcept { return sharedMeter; }

bool AudioLevelMeter::raise(float cyclePeak) noexcept {
    if (!lock_.try_lock()) return false;
    const float limited = std::min(cyclePeak, 1.0f);  // NaN stays NaN and is not taken below
    if (limited > peak_.load(std::memory_order_relaxed)) peak_.store(limited, std::memory_order_relaxed);
    lock_.unlock();
    return true;
}

float AudioLevelMeter::take() noexcept {
    std::lock_guard guard(lock_);
    const float value = peak_.load(std::memory_order_relaxed);
    // The peak is cleared under the lock, so a peak raised after this read lands in the next
    // take().
    peak_.store(0.0f, std::memory_order_relaxed);
    return value;
}

}  // namespace tembrel
