/*
 * Checks that SpinLock's try_lock fails while the lock is held, whether through std::lock_guard or
 * its own try_lock, and that it works with std::unique_lock's try_to_lock.
 */
#include "platform/sync/SpinLock.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tembrel {
namespace {

TEST(SpinLock, TryLockFailsWhileHeldAndWorksWithStandardGuards) {
    SpinLock lock;
    {
        std::lock_guard guard(lock);
        EXPECT_FALSE(lock.try_lock());
        std::unique_lock attempt(lock, std::try_to_lock);
        EXPECT_FALSE(attempt.owns_lock());
    }
    ASSERT_TRUE(lock.try_lock());
    // The holder cannot take the lock again.
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
    std::unique_lock attempt(lock, std::try_to_lock);
    EXPECT_TRUE(attempt.owns_lock());
}

}  // namespace
}  // namespace tembrel
