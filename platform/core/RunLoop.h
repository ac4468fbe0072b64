#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/Clock.h"

namespace tembrel {

// Run-loop modes. Timers scheduled in the default mode wait while a menu is
// tracked or a modal run is open; timers in the common mode and queued work
// items keep running in every mode.
enum class RunLoopMode { defaultMode, tracking, modal };
enum class TimerMode { defaultMode, common };

// A queued or delayed piece of main-queue work; cancel() keeps it from running.
class WorkItem {
public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

// A repeating timer; invalidate() stops it for good.
class Timer {
public:
    void invalidate() { valid_ = false; }
    bool isValid() const { return valid_; }

private:
    bool valid_ = true;
};

// The main thread's run loop: async and delayed work items, repeating timers
// in modes, and a thread-safe post. Time comes from the given Clock; with a
// VirtualClock, tests drive it with advance() and runUntilIdle().
class RunLoop {
public:
    explicit RunLoop(Clock& clock);
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    Clock& clock() const { return clock_; }
    TimePoint now() const { return clock_.now(); }

    // Runs fn on a later turn of the loop, after work queued before it.
    std::shared_ptr<WorkItem> async(std::function<void()> fn);
    // Runs fn once dt has passed; equal deadlines run in the order scheduled.
    std::shared_ptr<WorkItem> asyncAfter(Duration dt, std::function<void()> fn);
    // Fires fn every interval. Firings missed while the loop was busy or the
    // timer's mode was paused collapse into one.
    std::shared_ptr<Timer> scheduleRepeating(Duration interval, std::function<void()> fn,
                                             TimerMode mode = TimerMode::defaultMode);
    // Thread-safe: queues fn for the main thread. The only call allowed off it.
    void post(std::function<void()> fn);

    RunLoopMode mode() const { return mode_; }
    void setMode(RunLoopMode mode);

    // Runs every ready item (queued work and due entries) without moving time.
    void runUntilIdle();
    // Virtual clock only: moves time forward by dt, running due work in deadline order.
    void advance(Duration dt);

    // For a host event loop: the earliest deadline that could fire in the
    // current mode (now() when work is ready), and a callback run from any
    // thread when something new was queued.
    std::optional<TimePoint> nextDeadline();
    void setWakeUpHandler(std::function<void()> handler);

    // The process's main run loop, installed by the program or a test fixture.
    static RunLoop& main();
    static void setMain(RunLoop* loop);

private:
    struct Entry {
        std::function<void()> fn;
        std::shared_ptr<WorkItem> item;
        std::shared_ptr<Timer> timer;
        Duration interval{};
        TimerMode timerMode = TimerMode::common;
    };
    using Key = std::pair<TimePoint, std::uint64_t>;

    void schedule(TimePoint deadline, Entry entry);
    bool eligible(const Entry& e) const;
    std::optional<std::map<Key, Entry>::iterator> firstDue(TimePoint limit);
    bool runOneReady();
    void fire(std::map<Key, Entry>::iterator it);
    void wake();

    Clock& clock_;
    RunLoopMode mode_ = RunLoopMode::defaultMode;
    std::uint64_t sequence_ = 0;
    std::map<Key, Entry> entries_;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::function<void()> wakeUp_;
};

// Switches the loop into a mode for the life of the scope (a tracked menu, a modal run).
class RunLoopModeScope {
public:
    RunLoopModeScope(RunLoop& loop, RunLoopMode mode) : loop_(loop), previous_(loop.mode()) {
        loop_.setMode(mode);
    }
    ~RunLoopModeScope() { loop_.setMode(previous_); }
    RunLoopModeScope(const RunLoopModeScope&) = delete;
    RunLoopModeScope& operator=(const RunLoopModeScope&) = delete;

private:
    RunLoop& loop_;
    RunLoopMode previous_;
};

}  // namespace tembrel
