#pragma once

#include <memory>

#include "engine/devices/AudioLevelMeter.h"
#include "platform/core/Published.h"
#include "platform/core/RunLoop.h"

namespace tembrel {

// Turns the peaks the audio threads leave in the meter cell into a smoothly
// falling level for the level visualizer, 30 times a second. Main thread only.
class LevelMeterStore : public std::enable_shared_from_this<LevelMeterStore> {
public:
    static constexpr float decayFactor = 0.75f;
    static constexpr float silenceFloor = 0.005f;  // below this the level reads 0
    static constexpr Duration tickInterval = std::chrono::nanoseconds(1'000'000'000 / 30);

    static std::shared_ptr<LevelMeterStore> create(AudioLevelMeter& meter = AudioLevelMeter::shared(),
                                                   RunLoop& loop = RunLoop::main());
    ~LevelMeterStore();
    LevelMeterStore(const LevelMeterStore&) = delete;
    LevelMeterStore& operator=(const LevelMeterStore&) = delete;

    const Published<float>& level() const { return level_; }

    // Ticks in the run loop's default mode, so the meter rests while a menu
    // is tracked or a modal run is open.
    void start();
    void tick();
    void stop();

private:
    LevelMeterStore(AudioLevelMeter& meter, RunLoop& loop) : meter_(meter), loop_(loop) {}

    AudioLevelMeter& meter_;
    RunLoop& loop_;
    Published<float> level_{0.0f};
    std::shared_ptr<Timer> timer_;
};

}  // namespace tembrel
