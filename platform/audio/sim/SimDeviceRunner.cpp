#include "platform/audio/sim/SimDeviceRunner.h"

#include <pthread.h>

namespace tembrel {

SimDeviceRunner::SimDeviceRunner(std::function<void()> cycle, Clock& clock, Duration period)
    : cycle_(std::move(cycle)), clock_(clock), period_(period), thread_([this] { run(); }) {}

SimDeviceRunner::~SimDeviceRunner() { stop(); }

void SimDeviceRunner::stop() {
    stopRequested_.store(true, std::memory_order_release);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void SimDeviceRunner::run() {
    // Named like a device's I/O thread, so tools (and the idle measurement) can tell it apart.
    pthread_setname_np(pthread_self(), "tembrel-audio");
    while (!stopRequested_.load(std::memory_order_acquire)) {
        cycle_();
        if (clock_.isVirtual())
            std::this_thread::yield();
        else
            clock_.sleepFor(period_);
    }
}

}  // namespace tembrel
