/*
 * Checks that PosixSignalBridge hands each raised signal to its callback later, on the Qt main
 * loop and in the order raised. Also checks that destroying the bridge puts back the disposition
 * it found.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "platform/desktop/PosixSignalBridge.h"
#include "tests/platform/desktop/QtTestApplication.h"

namespace tembrel {
namespace {

TEST(PosixSignalBridge, EachSignalReachesTheMainLoopAndTheOldHandlingComesBack) {
    test::qtApplication();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous[3];
    const int numbers[3] = {SIGTERM, SIGINT, SIGHUP};
    // Ignoring the three signals first gives the final check a known disposition to expect.
    for (int i = 0; i < 3; ++i) ::sigaction(numbers[i], &ignore, &previous[i]);

    {
        std::vector<int> received;
        PosixSignalBridge bridge({SIGTERM, SIGINT, SIGHUP}, [&](int number) { received.push_back(number); });
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        EXPECT_TRUE(received.empty());  // nothing runs inside the handler
        ASSERT_TRUE(test::spinUntil([&] { return received.size() == 3; }));
        EXPECT_EQ(received, (std::vector<int>{SIGHUP, SIGTERM, SIGINT}));
    }

    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        ::sigaction(numbers[i], &previous[i], &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << numbers[i];
    }
}

}  // namespace
}  // namespace tembrel
