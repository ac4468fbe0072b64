#include "platform/sync/SpinLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace tembrel {
namespace {

// Plain (non-atomic) data guarded by the lock: a lost update shows mutual
// exclusion failing, and ThreadSanitizer reports a missing happens-before.
TEST(SpinLockConcurrency, LockAndTryLockExcludeEachOther) {
    SpinLock lock;
    long counter = 0;
    long tryLockWins = 0;
    constexpr int perThread = 20000;

    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                std::lock_guard guard(lock);
                ++counter;
            }
        });
    threads.emplace_back([&] {
        for (int i = 0; i < perThread; ++i) {
            std::unique_lock attempt(lock, std::try_to_lock);
            if (attempt.owns_lock()) {
                ++counter;
                ++tryLockWins;
            }
        }
    });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 3L * perThread + tryLockWins);
}

}  // namespace
}  // namespace tembrel
