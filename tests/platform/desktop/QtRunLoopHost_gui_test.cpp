/*
 * Drives a RunLoop through QtRunLoopHost inside a shared Qt application. The tests cover work
 * posted from another thread, delayed and repeating work, work inside a nested event loop, a
 * destroyed host, and mode changes from menus and modal dialogs. Each test runs Qt's loop until
 * run-loop work quits it, with a 5-second guard so a missing wake-up fails rather than hangs. With
 * RunLoopModeTracker installed as an application event filter, default-mode timers pause while a
 * menu or modal window is up, and common-mode timers keep running.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <atomic>
#include <thread>

#include "platform/desktop/QtRunLoopHost.h"
#include "platform/desktop/RunLoopModeTracker.h"
#include "tests/platform/desktop/QtTestApplication.h"

namespace tembrel {
namespace {

constexpr int guardMs = 5000;

struct QtRunLoopHostTest : ::testing::Test {
    QtRunLoopHostTest() { test::qtApplication(); }

    // Runs Qt's loop until fn quits it from run-loop work; false when only the guard ended it.
    bool runQtLoopUntilQuit(QEventLoop& qtLoop) {
        bool guardHit = false;
        // The guard quits the loop and records that it did, so a timeout can be told apart from a
        // real quit.
        QTimer::singleShot(guardMs, &qtLoop, [&] {
            guardHit = true;
            qtLoop.quit();
        });
        qtLoop.exec();
        return !guardHit;
    }

    SteadyClock clock;
    // Declared after clock, so the clock is built before the loop that is made from it.
    RunLoop loop{clock};
};

TEST_F(QtRunLoopHostTest, WorkPostedFromAnotherThreadWakesQtAndRunsOnTheMainThread) {
    QtRunLoopHost host(loop);
    QEventLoop qtLoop;
    std::thread::id ranOn;
    std::thread poster([&] {
        loop.post([&] {
            ranOn = std::this_thread::get_id();
            qtLoop.quit();
        });
    });
    EXPECT_TRUE(runQtLoopUntilQuit(qtLoop));
    poster.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(QtRunLoopHostTest, DelayedWorkRunsInDeadlineOrderAndNotBeforeItsDeadline) {
    QtRunLoopHost host(loop);
    QEventLoop qtLoop;
    const TimePoint start = loop.now();
    std::vector<std::pair<int, Duration>> ran;
    loop.asyncAfter(milliseconds(60), [&] {
        ran.emplace_back(60, loop.now() - start);
        qtLoop.quit();
    });
    loop.asyncAfter(milliseconds(20), [&] { ran.emplace_back(20, loop.now() - start); });
    // Queued last yet expected first: immediate work runs before both timers, and the 20 ms timer
    // runs before the 60 ms one whatever the order in which they were scheduled.
    loop.async([&] { ran.emplace_back(0, loop.now() - start); });
    EXPECT_TRUE(runQtLoopUntilQuit(qtLoop));
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, 0);
    EXPECT_EQ(ran[1].first, 20);
    EXPECT_GE(ran[1].second, milliseconds(20));
    EXPECT_EQ(ran[2].first, 60);
    EXPECT_GE(ran[2].second, milliseconds(60));
}

TEST_F(QtRunLoopHostTest, RepeatingTimersKeepFiring) {
    QtRunLoopHost host(loop);
    QEventLoop qtLoop;
    int fired = 0;
    auto timer = loop.scheduleRepeating(milliseconds(5), [&] {
        if (++fired == 3) qtLoop.quit();
    });
    EXPECT_TRUE(runQtLoopUntilQuit(qtLoop));
    // Invalidated before the test returns, so the timer can no longer call into the lambda that
    // captured the local fired.
    timer->invalidate();
    EXPECT_EQ(fired, 3);
}

TEST_F(QtRunLoopHostTest, WorkKeepsRunningInsideANestedEventLoop) {
    QtRunLoopHost host(loop);
    QEventLoop outer;
    bool innerWorkRan = false;
    loop.async([&] {
        // A modal run inside run-loop work: later work must still run.
        QEventLoop inner;
        // This work is scheduled from inside run-loop work that then blocks in a nested
        // QEventLoop; it must still run there and quit the inner loop.
        loop.asyncAfter(milliseconds(10), [&] {
            innerWorkRan = true;
            inner.quit();
        });
        QTimer::singleShot(guardMs, &inner, &QEventLoop::quit);
        inner.exec();
        outer.quit();
    });
    EXPECT_TRUE(runQtLoopUntilQuit(outer));
    EXPECT_TRUE(innerWorkRan);
}

TEST_F(QtRunLoopHostTest, WorkPostedAfterTheHostIsGoneStaysQueued) {
    auto host = std::make_unique<QtRunLoopHost>(loop);
    // With the host gone nothing drives the loop, so posted work waits until runUntilIdle runs it
    // on this thread.
    host.reset();
    bool ran = false;
    std::thread poster([&] { loop.post([&] { ran = true; }); });
    poster.join();
    EXPECT_FALSE(ran);
    loop.runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(QtRunLoopHostTest, MenusAndModalWindowsSwitchTheModeAndPauseDefaultModeTimers) {
    QtRunLoopHost host(loop);
    RunLoopModeTracker tracker(loop);
    test::qtApplication().installEventFilter(&tracker);

    int defaultTicks = 0;
    int commonTicks = 0;
    auto paused = loop.scheduleRepeating(milliseconds(2), [&] { ++defaultTicks; });
    // TimerMode::common keeps this timer firing in the tracking and modal modes; the first timer,
    // left in the default mode, must stand still there.
    auto running = loop.scheduleRepeating(milliseconds(2), [&] { ++commonTicks; }, TimerMode::common);

    QMenu menu;
    menu.addAction("Item");
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(test::spinUntil([&] { return loop.mode() == RunLoopMode::tracking; }));
    const int ticksWhenOpened = defaultTicks;
    const int commonWhenOpened = commonTicks;
    // Five common ticks prove time passed with the menu open, so an unchanged default count means
    // that timer was paused, not merely slow.
    ASSERT_TRUE(test::spinUntil([&] { return commonTicks >= commonWhenOpened + 5; }));
    EXPECT_EQ(defaultTicks, ticksWhenOpened);

    menu.hide();
    ASSERT_TRUE(test::spinUntil([&] { return loop.mode() == RunLoopMode::defaultMode; }));
    EXPECT_TRUE(test::spinUntil([&] { return defaultTicks > ticksWhenOpened; }));

    // A modal window pauses them too (showing it would close an open menu).
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(test::spinUntil([&] { return loop.mode() == RunLoopMode::modal; }));
    const int ticksWhenShown = defaultTicks;
    const int commonWhenShown = commonTicks;
    ASSERT_TRUE(test::spinUntil([&] { return commonTicks >= commonWhenShown + 5; }));
    EXPECT_EQ(defaultTicks, ticksWhenShown);
    dialog.hide();
    ASSERT_TRUE(test::spinUntil([&] { return loop.mode() == RunLoopMode::defaultMode; }));
    EXPECT_TRUE(test::spinUntil([&] { return defaultTicks > ticksWhenShown; }));

    test::qtApplication().removeEventFilter(&tracker);
    paused->invalidate();
    running->invalidate();
}

}  // namespace
}  // namespace tembrel
