#pragma once

#include <atomic>

#include "platform/sync/SpinLock.h"

namespace tembrel {

// The process-wide level-meter cell: audio threads raise it with the peak of
// their cycle, the meter tick on the main thread takes and clears it.
class alignas(64) AudioLevelMeter {
public:
    constexpr AudioLevelMeter() = default;
    AudioLevelMeter(const AudioLevelMeter&) = delete;
    AudioLevelMeter& operator=(const AudioLevelMeter&) = delete;

    // The shared cell. It is a constant-initialised static, so it exists before
    // any I/O cycle runs and nothing is created lazily on an audio thread.
    static AudioLevelMeter& shared() noexcept;

    // Audio threads: peak = max(peak, min(cyclePeak, 1)) if the lock is free;
    // when it is busy this cycle's update is dropped. Returns whether it applied.
    bool raise(float cyclePeak) noexcept;

    // Main thread: reads the peak and resets it to 0, waiting for the lock.
    float take() noexcept;

    // The lock guarding the peak; tests hold it to stand in for a busy holder.
    SpinLock& lock() noexcept { return lock_; }

private:
    SpinLock lock_;
    // Only touched under lock_, whose acquire/release orders it; relaxed is enough.
    std::atomic<float> peak_{0.0f};
};

}  // namespace tembrel
