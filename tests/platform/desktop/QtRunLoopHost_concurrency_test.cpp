/*
 * Checks that work posted to a RunLoop from four threads at once, 2000 items in all, runs exactly
 * once each. It must run only on the thread that runs Qt's loop, through which QtRunLoopHost
 * drives the RunLoop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <thread>
#include <vector>

#include "platform/desktop/QtRunLoopHost.h"

namespace tembrel {
namespace {

TEST(QtRunLoopHostConcurrency, WorkPostedFromManyThreadsRunsOnceEachOnTheMainThread) {
    static int argc = 1;
    static char name[] = "tembrel-test";
    static char* argv[] = {name, nullptr};
    // Created on the first run and never deleted, so the application outlives every test in the
    // process.
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;

    SteadyClock clock;
    RunLoop loop(clock);
    QtRunLoopHost host(loop);
    constexpr int threads = 4;
    constexpr int perThread = 500;
    const std::thread::id mainThread = std::this_thread::get_id();
    int ran = 0;  // main thread only
    int offMain = 0;
    QEventLoop qtLoop;
    bool guardHit = false;
    // A 10-second guard: if not every item runs, the loop still ends, and guardHit fails the test.
    QTimer::singleShot(10000, &qtLoop, [&] {
        guardHit = true;
        qtLoop.quit();
    });

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                loop.post([&] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    // The last of the 4 × 500 = 2000 items ends Qt's loop. ran is only touched
                    // here, on the main thread.
                    if (++ran == threads * perThread) qtLoop.quit();
                });
            }
        });
    }
    qtLoop.exec();
    for (auto& p : posters) p.join();
    EXPECT_FALSE(guardHit);
    EXPECT_EQ(ran, threads * perThread);
    EXPECT_EQ(offMain, 0);
}

}  // namespace
}  // namespace tembrel
