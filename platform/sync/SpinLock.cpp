#include "platform/sync/SpinLock.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tembrel {

namespace {

inline void cpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

void SpinLock::lock() noexcept {
    // Holders keep the lock for a few instructions, so spin briefly first;
    // yield afterwards in case the holder was preempted.
    unsigned spins = 0;
    while (!try_lock()) {
        if (++spins < 64) {
            cpuRelax();
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace tembrel
