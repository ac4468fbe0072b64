#pragma once

#include <cstdint>
#include <functional>
#include <memory>

struct pw_context;
struct spa_source;

namespace tembrel {

// A repeating timer on the loop thread of a PipeWire context. Its function runs
// there with the connection's lock held; every member is called with the lock held.
class PipeWireLoopTimer {
public:
    PipeWireLoopTimer(pw_context* context, std::function<void()> fire);
    ~PipeWireLoopTimer();
    PipeWireLoopTimer(const PipeWireLoopTimer&) = delete;
    PipeWireLoopTimer& operator=(const PipeWireLoopTimer&) = delete;

    // Fires every interval from now on (an armed timer keeps its schedule).
    void start(int intervalMs);
    void stop();

private:
    static void onTimer(void* data, std::uint64_t expirations);

    pw_context* context_;
    spa_source* source_ = nullptr;
    std::function<void()> fire_;
    bool armed_ = false;
};

}  // namespace tembrel
