// libpipewire's macros use C casts and statement expressions.
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"

#include "platform/audio/pipewire/PipeWireLoopTimer.h"

#include <pipewire/pipewire.h>

namespace tembrel {

PipeWireLoopTimer::PipeWireLoopTimer(pw_context* context, std::function<void()> fire)
    : context_(context), fire_(std::move(fire)) {
    // The timer source goes on the context's main loop, with this as user data so onTimer reaches
    // fire_. Without a context, source_ stays null and start and stop do nothing.
    if (context_) source_ = pw_loop_add_timer(pw_context_get_main_loop(context_), &PipeWireLoopTimer::onTimer, this);
}

PipeWireLoopTimer::~PipeWireLoopTimer() {
    if (source_) pw_loop_destroy_source(pw_context_get_main_loop(context_), source_);
}

void PipeWireLoopTimer::start(int intervalMs) {
    // An already armed timer is left alone, so a second start neither restarts it nor changes its
    // interval.
    if (!source_ || armed_) return;
    // Milliseconds are split into seconds and nanoseconds: 1500 gives {1, 500000000}. The same
    // value serves as first expiry and interval, relative to now.
    timespec interval{intervalMs / 1000, static_cast<long>(intervalMs % 1000) * 1000000L};
    pw_loop_update_timer(pw_context_get_main_loop(context_), source_, &interval, &interval, false);
    armed_ = true;
}

void PipeWireLoopTimer::stop() {
    if (!source_ || !armed_) return;
    // A zero value and interval disarm the timer.
    timespec zero{0, 0};
    pw_loop_update_timer(pw_context_get_main_loop(context_), source_, &zero, &zero, false);
    armed_ = false;
}

// The expiration count is ignored: one call of fire_ per wakeup, even if several intervals passed.
void PipeWireLoopTimer::onTimer(void* data, std::uint64_t) { static_cast<PipeWireLoopTimer*>(data)->fire_(); }

}  // namespace tembrel
