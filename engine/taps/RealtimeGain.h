#pragma once

#include <atomic>

namespace tembrel {

// The master gain cell: written by the master volume store on the main thread,
// read once per I/O cycle by every tap's I/O block.
struct RealtimeGain {
    // relaxed: one self-contained value; nothing else is published through it.
    std::atomic<float> value{1.0f};
    static_assert(std::atomic<float>::is_always_lock_free);
};

}  // namespace tembrel
