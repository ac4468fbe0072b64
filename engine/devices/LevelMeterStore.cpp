/*
 * Drives the published level from the shared meter. start() schedules tick() on a repeating timer,
 * each tick takes and clears the meter's peak, and stop(), also run by the destructor, invalidates
 * the timer.
 */
#include "engine/devices/LevelMeterStore.h"

namespace tembrel {

std::shared_ptr<LevelMeterStore> LevelMeterStore::create(AudioLevelMeter& meter, RunLoop& loop) {
    return std::shared_ptr<LevelMeterStore>(new LevelMeterStore(meter, loop));
}

LevelMeterStore::~LevelMeterStore() { stop(); }

void LevelMeterStore::start() {
    // Stopping first means a second start() leaves a single timer running.
    stop();
    timer_ = loop_.scheduleRepeating(
        tickInterval,
        [weak = weak_from_this()] {
            // The timer holds the store weakly, so it never keeps the store alive; once the store
            // is gone the tick does nothing.
            if (auto self = weak.lock()) self->tick();
        },
        TimerMode::defaultMode);
}

void LevelMeterStore::tick() {
    const float peak = meter_.take();
    const float current = level_.value();
    // A higher peak is taken at once, otherwise the level decays. From current 0.4, a peak of 0.6
    // gives 0.6 and a peak of 0.1 gives 0.3; from 0.006 the decay gives 0.0045, below the floor,
    // so the level becomes 0.
    float next = peak > current ? peak : current * decayFactor;
    if (next < silenceFloor) next = 0.0f;
    // The view redraws on every value, so an unchanged level is not sent.
    if (next != current) level_ = next;
}

void LevelMeterStore::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace tembrel
