#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/devices/LevelMeterStore.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

// Audio threads raise the meter while the main thread ticks: the level stays
// within 0…1 throughout.
TEST(LevelMeterStoreConcurrency, TicksWhileAudioThreadsRaise) {
    test::VirtualTime vt;
    AudioLevelMeter meter;
    auto store = LevelMeterStore::create(meter, vt.loop);

    std::atomic<bool> done{false};  // relaxed is enough: only ends the loops
    std::vector<std::thread> audio;
    for (int t = 0; t < 3; ++t) {
        audio.emplace_back([&, t] {
            while (!done.load(std::memory_order_relaxed)) meter.raise(0.3f + 0.5f * static_cast<float>(t));
        });
    }
    for (int i = 0; i < 5000; ++i) {
        store->tick();
        const float level = store->level().value();
        ASSERT_GE(level, 0.0f);
        ASSERT_LE(level, 1.0f);
    }
    done = true;
    for (auto& th : audio) th.join();

    for (int i = 0; i < 40; ++i) store->tick();  // back to silence
    ASSERT_EQ(store->level().value(), 0.0f);
    meter.raise(1.7f);
    store->tick();
    EXPECT_EQ(store->level().value(), 1.0f) << "peaks are limited to 1";
}

}  // namespace
}  // namespace tembrel
