#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/core/Clock.h"

namespace tembrel {

// The real-time thread of one started device: runs a cycle, waits one buffer
// period on the hardware's clock, again, until stopped. On a virtual clock it
// runs cycles back to back (it must not move virtual time).
class SimDeviceRunner {
public:
    SimDeviceRunner(std::function<void()> cycle, Clock& clock, Duration period);
    ~SimDeviceRunner();
    SimDeviceRunner(const SimDeviceRunner&) = delete;
    SimDeviceRunner& operator=(const SimDeviceRunner&) = delete;

    // Returns once the thread has finished its last cycle.
    void stop();

private:
    void run();

    std::function<void()> cycle_;
    Clock& clock_;
    Duration period_;
    // Set by the stopping thread, read by the runner before each cycle (release/acquire).
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};

}  // namespace tembrel
