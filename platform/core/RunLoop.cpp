/*
 * Keeps every scheduled entry in one map keyed by deadline and a sequence number, so iteration
 * order is deadline order with ties broken by scheduling order. Work posted from other threads
 * waits in a mutex-guarded vector until runOneReady moves it into the map. firstDue picks the
 * earliest entry allowed in the current mode, and fire removes and runs it, rescheduling repeating
 * timers. Every schedule and mode change calls the wake-up handler so a host loop can re-read
 * nextDeadline.
 */
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tembrel {

namespace {
// Null until setMain or the first main() call, which installs a fallback loop.
RunLoop* installedMain = nullptr;
}

RunLoop::RunLoop(Clock& clock) : clock_(clock) {}

std::shared_ptr<WorkItem> RunLoop::async(std::function<void()> fn) {
    return asyncAfter(Duration::zero(), std::move(fn));
}

std::shared_ptr<WorkItem> RunLoop::asyncAfter(Duration dt, std::function<void()> fn) {
    auto item = std::make_shared<WorkItem>();
    Entry e;
    e.fn = std::move(fn);
    e.item = item;
    // A negative delay is clamped to zero, so the entry is due now and still runs after entries
    // already due at the same time.
    schedule(now() + std::max(dt, Duration::zero()), std::move(e));
    return item;
}

std::shared_ptr<Timer> RunLoop::scheduleRepeating(Duration interval, std::function<void()> fn,
                                                  TimerMode mode) {
    auto timer = std::make_shared<Timer>();
    Entry e;
    e.fn = std::move(fn);
    e.timer = timer;
    // At least one tick, so the catch-up arithmetic in fire never divides by zero and a timer
    // always moves forward.
    e.interval = std::max(interval, Duration(1));
    e.timerMode = mode;
    schedule(now() + e.interval, std::move(e));
    return timer;
}

void RunLoop::post(std::function<void()> fn) {
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(fn));
        // Copied under the lock and called outside it, so a handler that posts again does not
        // deadlock on the non-recursive mutex.
        wakeUp = wakeUp_;
    }
    if (wakeUp) wakeUp();
}

void RunLoop::setMode(RunLoopMode mode) {
    mode_ = mode;
    wake();
}

void RunLoop::schedule(TimePoint deadline, Entry entry) {
    entries_.emplace(Key{deadline, sequence_++}, std::move(entry));
    wake();
}

bool RunLoop::eligible(const Entry& e) const {
    // Only default-mode timers wait outside the default mode; work items and common timers are
    // always eligible.
    return !(e.timer && e.timerMode == TimerMode::defaultMode && mode_ != RunLoopMode::defaultMode);
}

std::optional<std::map<RunLoop::Key, RunLoop::Entry>::iterator> RunLoop::firstDue(TimePoint limit) {
    for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= limit; ++it) {
        if (eligible(it->second)) return it;
    }
    return std::nullopt;
}

void RunLoop::fire(std::map<Key, Entry>::iterator it) {
    const TimePoint deadline = it->first.first;
    // Moved out and erased before running, so fn may schedule or cancel entries without
    // invalidating this iterator.
    Entry entry = std::move(it->second);
    entries_.erase(it);

    if (entry.item) {
        if (!entry.item->isCancelled()) entry.fn();
        return;
    }
    if (!entry.timer->isValid()) return;
    entry.fn();
    // Checked again because fn itself may have invalidated the timer.
    if (!entry.timer->isValid()) return;
    // Collapse missed firings: the next deadline is the first one after now.
    TimePoint next = deadline + entry.interval;
    const TimePoint current = now();
    if (next <= current) {
        // With deadline 100, interval 10 and now 135, next is 110, missed is (135 - 110) / 10 + 1
        // = 3, and next becomes 140.
        const auto missed = (current - next) / entry.interval + 1;
        next += entry.interval * missed;
    }
    schedule(next, std::move(entry));
}

bool RunLoop::runOneReady() {
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postedMutex_);
        posted.swap(posted_);
    }
    for (auto& fn : posted) {
        Entry e;
        e.fn = std::move(fn);
        e.item = std::make_shared<WorkItem>();
        // Posted work is keyed at now(), so it runs after entries already due but before any with
        // a later deadline.
        entries_.emplace(Key{now(), sequence_++}, std::move(e));
    }
    auto due = firstDue(now());
    if (!due) return false;
    // Fires only one entry per call, so posted work is collected again before the next one runs.
    fire(*due);
    return true;
}

void RunLoop::runUntilIdle() {
    while (runOneReady()) {
    }
}

void RunLoop::advance(Duration dt) {
    auto* virtualClock = dynamic_cast<VirtualClock*>(&clock_);
    if (!virtualClock) {
        std::fputs("Tembrel: RunLoop::advance needs a virtual clock\n", stderr);
        std::abort();
    }
    const TimePoint target = now() + dt;
    for (;;) {
        // Work ready at the current time runs before the clock jumps to the next deadline.
        runUntilIdle();
        auto due = firstDue(target);
        if (!due) break;
        // The clock never moves backwards, even when the entry was due before now.
        virtualClock->setNow(std::max(now(), (*due)->first.first));
        fire(*due);
    }
    // Time ends at the target even when the last deadline fell earlier.
    virtualClock->setNow(std::max(now(), target));
    runUntilIdle();
}

std::optional<TimePoint> RunLoop::nextDeadline() {
    {
        std::lock_guard lock(postedMutex_);
        // Queued posted work means something is ready now.
        if (!posted_.empty()) return now();
    }
    for (const auto& [key, entry] : entries_) {
        if (eligible(entry)) return key.first;
    }
    return std::nullopt;
}

void RunLoop::setWakeUpHandler(std::function<void()> handler) {
    std::lock_guard lock(postedMutex_);
    wakeUp_ = std::move(handler);
}

void RunLoop::wake() {
    std::function<void()> wakeUp;
    {
        std::lock_guard lock(postedMutex_);
        wakeUp = wakeUp_;
    }
    if (wakeUp) wakeUp();
}

RunLoop& RunLoop::main() {
    if (!installedMain) {
        static SteadyClock steady;
        static RunLoop fallback(steady);
        installedMain = &fallback;
    }
    return *installedMain;
}

void RunLoop::setMain(RunLoop* loop) { installedMain = loop; }

}  // namespace tembrel
