#pragma once

#include <atomic>

namespace tembrel {

// A small spin lock for very short critical sections shared with real-time
// threads: try_lock never waits, so an audio thread can skip its work when the
// lock is busy. Meets Lockable, so std::lock_guard and std::unique_lock work.
class SpinLock {
public:
    constexpr SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    // Takes the lock if it is free; never waits.
    bool try_lock() noexcept {
        // The relaxed look first keeps a busy lock's cache line shared.
        // acquire: pairs with unlock's release, so the holder's writes are seen.
        return !locked_.load(std::memory_order_relaxed) && !locked_.exchange(true, std::memory_order_acquire);
    }

    // Spins (with a CPU pause, then yielding the thread) until the lock is taken.
    void lock() noexcept;

    // release: publishes the writes made while holding the lock.
    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace tembrel
