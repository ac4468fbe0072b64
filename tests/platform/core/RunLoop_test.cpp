/*
 * Tests the RunLoop through the VirtualTime fixture. Immediate work runs in FIFO order on a later
 * turn, delayed work and repeating timers run at their deadlines with the clock set to each
 * deadline, and the returned handles cancel or invalidate them. Default-mode timers pause while a
 * RunLoopModeScope selects another mode, then collapse their missed firings into one while keeping
 * their phase.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/VirtualTime.h"

namespace tembrel {
namespace {

struct RunLoopTest : ::testing::Test {
    test::VirtualTime vt;
    std::vector<std::string> log;
};

TEST_F(RunLoopTest, AsyncRunsOnLaterTurnInFifoOrder) {
    vt.loop.async([&] { log.push_back("a"); });
    vt.loop.async([&] {
        log.push_back("b");
        vt.loop.async([&] { log.push_back("d"); });
    });
    vt.loop.async([&] { log.push_back("c"); });
    EXPECT_TRUE(log.empty());
    vt.runUntilIdle();
    // b queued d after c, so d runs last, still within the same runUntilIdle and with no time
    // passing.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(vt.now(), 0.0);
}

TEST_F(RunLoopTest, EqualDeadlinesRunInScheduleOrder) {
    vt.loop.asyncAfter(seconds(1), [&] { log.push_back("first"); });
    vt.loop.asyncAfter(seconds(0.5), [&] { log.push_back("early"); });
    vt.loop.asyncAfter(seconds(1), [&] { log.push_back("second"); });
    vt.advance(0.99);
    EXPECT_EQ(log, (std::vector<std::string>{"early"}));
    vt.advance(0.01);
    // The two 1 s deadlines run in the order they were scheduled, and the earlier 0.5 s deadline
    // runs first whatever its scheduling order.
    EXPECT_EQ(log, (std::vector<std::string>{"early", "first", "second"}));
}

TEST_F(RunLoopTest, DelayedWorkSeesItsOwnDeadlineAsNow) {
    double seen = -1;
    vt.loop.asyncAfter(seconds(0.3), [&] { seen = vt.now(); });
    vt.advance(2);
    // advance(2) runs the work with now() at its 0.3 deadline, then ends at 2.0.
    EXPECT_DOUBLE_EQ(seen, 0.3);
    EXPECT_DOUBLE_EQ(vt.now(), 2.0);
}

TEST_F(RunLoopTest, CancelledWorkNeverRuns) {
    auto item = vt.loop.asyncAfter(seconds(1), [&] { log.push_back("x"); });
    auto queued = vt.loop.async([&] { log.push_back("y"); });
    item->cancel();
    queued->cancel();
    vt.advance(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachIntervalUntilInvalidated) {
    std::vector<double> at;
    auto timer = vt.loop.scheduleRepeating(seconds(2), [&] { at.push_back(vt.now()); });
    vt.advance(6.5);
    EXPECT_EQ(at, (std::vector<double>{2, 4, 6}));
    timer->invalidate();
    vt.advance(10);
    EXPECT_EQ(at.size(), 3u);
}

TEST_F(RunLoopTest, TimerCanInvalidateItselfFromItsCallback) {
    int fired = 0;
    std::shared_ptr<Timer> timer;
    timer = vt.loop.scheduleRepeating(seconds(1), [&] {
        if (++fired == 2) timer->invalidate();
    });
    vt.advance(10);
    EXPECT_EQ(fired, 2);
}

TEST_F(RunLoopTest, DefaultModeTimersPauseInOtherModesAndCollapseMissedFirings) {
    std::vector<double> defaultFirings, commonFirings;
    // The timer handles are discarded here, yet both timers keep firing.
    vt.loop.scheduleRepeating(seconds(1), [&] { defaultFirings.push_back(vt.now()); });
    vt.loop.scheduleRepeating(seconds(1), [&] { commonFirings.push_back(vt.now()); }, TimerMode::common);
    std::vector<std::string> work;
    {
        RunLoopModeScope modal(vt.loop, RunLoopMode::modal);
        vt.loop.asyncAfter(seconds(2.5), [&] { work.push_back("work"); });
        vt.advance(4.5);
        EXPECT_TRUE(defaultFirings.empty());
        EXPECT_EQ(commonFirings, (std::vector<double>{1, 2, 3, 4}));
        EXPECT_EQ(work.size(), 1u) << "queued work keeps running in every mode";
    }
    // The scope has ended, so the paused default timer fires at the current 4.5.
    vt.runUntilIdle();
    // The four missed firings come as one, then the timer keeps its phase.
    EXPECT_EQ(defaultFirings, (std::vector<double>{4.5}));
    vt.advance(1);
    // The next firing comes at 5, on the original 1 s grid, not at 5.5.
    EXPECT_EQ(defaultFirings, (std::vector<double>{4.5, 5}));
}

TEST_F(RunLoopTest, BlockingSleepCollapsesMissedFiringsIntoOne) {
    int fired = 0;
    vt.loop.scheduleRepeating(seconds(0.2), [&] { ++fired; });
    vt.loop.async([&] { vt.clock.sleepFor(seconds(1.0)); });
    vt.runUntilIdle();
    EXPECT_DOUBLE_EQ(vt.now(), 1.0) << "a blocking wait moves virtual time without running work";
    // The firings due from 0.2 through 1.0 run as one after the sleep, and the next comes at 1.2.
    EXPECT_EQ(fired, 1);
    vt.advance(0.2);
    EXPECT_EQ(fired, 2);
}

TEST_F(RunLoopTest, PostFromAnotherThreadRunsOnTheLoop) {
    std::thread::id ranOn;
    std::thread t([&] { vt.loop.post([&] { ranOn = std::this_thread::get_id(); }); });
    t.join();
    vt.runUntilIdle();
    // The closure posted from the other thread runs on the thread that turns the loop.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(RunLoopTest, NextDeadlineSkipsPausedTimers) {
    vt.loop.scheduleRepeating(seconds(1), [] {});
    EXPECT_EQ(vt.loop.nextDeadline(), seconds(1));
    RunLoopModeScope tracking(vt.loop, RunLoopMode::tracking);
    // The scope lasts to the end of the test, so the paused default timer does not count as a
    // deadline.
    EXPECT_EQ(vt.loop.nextDeadline(), std::nullopt);
    vt.loop.asyncAfter(seconds(3), [] {});
    // Queued work counts as a deadline in every mode.
    EXPECT_EQ(vt.loop.nextDeadline(), seconds(3));
}

}  // namespace
}  // namespace tembrel
