#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tembrel {

// Monotonic time since an arbitrary origin. Nothing in the program reads the
// wall clock; all time comes from a Clock so tests can run on virtual time.
using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::nanoseconds;

constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
constexpr Duration milliseconds(std::int64_t ms) { return std::chrono::milliseconds(ms); }
constexpr double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Blocks the calling thread. On virtual time this moves the clock forward
    // instead, without running any scheduled work (as a real blocking wait would not).
    virtual void sleepFor(Duration d) = 0;
    virtual bool isVirtual() const = 0;
};

class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    void sleepFor(Duration d) override;
    bool isVirtual() const override { return false; }
};

class VirtualClock final : public Clock {
public:
    TimePoint now() const override { return TimePoint(now_.load(std::memory_order_acquire)); }
    void sleepFor(Duration d) override;
    bool isVirtual() const override { return true; }
    void setNow(TimePoint t) { now_.store(t.count(), std::memory_order_release); }

private:
    // Read from device threads of the simulated hardware, written by the main thread.
    std::atomic<std::int64_t> now_{0};
};

}  // namespace tembrel
