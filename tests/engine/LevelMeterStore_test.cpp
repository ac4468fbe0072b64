/*
 * Checks the level that LevelMeterStore publishes from an AudioLevelMeter under virtual time. Each
 * tick takes the meter's peak and publishes the larger of that peak and three quarters of the
 * previous level. Levels below 0.005 snap to zero, and only changes are published. start and stop
 * drive a timer that fires only in the default run loop mode and does not keep the store alive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/devices/LevelMeterStore.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

class LevelMeterStoreTest : public ::testing::Test {
protected:
    test::VirtualTime vt;
    AudioLevelMeter meter;
    std::shared_ptr<LevelMeterStore> store = LevelMeterStore::create(meter, vt.loop);
    std::vector<float> published;
    // dropFirst skips the value delivered on subscription, so published holds only tick results.
    Cancellable subscription = store->level().publisher().dropFirst().sink([this](float v) { published.push_back(v); });
};

TEST_F(LevelMeterStoreTest, RisesAtOnceAndDecaysByAQuarterPerTick) {
    meter.raise(0.2f);
    store->tick();
    meter.raise(0.6f);
    store->tick();
    store->tick();
    store->tick();
    EXPECT_EQ(published, (std::vector<float>{0.2f, 0.6f, 0.6f * 0.75f, 0.6f * 0.75f * 0.75f}));
    EXPECT_EQ(meter.take(), 0.0f) << "each tick takes the peak";

    // A peak below the current level does not hold it up.
    published.clear();
    meter.raise(0.1f);
    store->tick();
    // 0.1 is below 0.6 × 0.75², about 0.34, so the level keeps decaying to about 0.25.
    EXPECT_EQ(published, (std::vector<float>{0.6f * 0.75f * 0.75f * 0.75f}));
}

TEST_F(LevelMeterStoreTest, FromFullScaleReachesZeroAtTheNineteenthTick) {
    meter.raise(1.0f);
    store->tick();
    published.clear();
    for (int i = 0; i < 19; ++i) store->tick();
    ASSERT_EQ(published.size(), 19u);
    EXPECT_EQ(published[0], 0.75f);
    for (std::size_t i = 1; i < 18; ++i) EXPECT_FLOAT_EQ(published[i], published[i - 1] * 0.75f);
    // 0.75 to the 18th power is about 0.00564, still above the 0.005 cutoff; one more decay would
    // give about 0.00423.
    EXPECT_NEAR(published[17], 0.00564f, 0.00001f) << "the 18th tick";
    EXPECT_EQ(published[18], 0.0f) << "the 19th tick: below 0.005 it snaps to 0";

    store->tick();
    store->tick();
    EXPECT_EQ(published.size(), 19u) << "an unchanged level publishes nothing";
}

TEST_F(LevelMeterStoreTest, TicksThirtyTimesASecondInTheDefaultModeOnly) {
    store->start();
    meter.raise(0.5f);
    vt.advance(1.0 / 30);
    EXPECT_EQ(published, (std::vector<float>{0.5f}));

    {
        RunLoopModeScope modal(vt.loop, RunLoopMode::modal);
        vt.advance(1.0);
        EXPECT_EQ(published.size(), 1u) << "the meter rests in a modal run";
    }
    vt.runUntilIdle();
    // Once the modal scope ends, a single tick covers the whole missed second, giving 0.5 × 0.75 =
    // 0.375.
    EXPECT_EQ(published, (std::vector<float>{0.5f, 0.375f})) << "the missed ticks collapse into one";

    store->stop();
    meter.raise(0.9f);
    vt.advance(1.0);
    EXPECT_EQ(published.size(), 2u) << "stopped";
    // A stopped store leaves the peak in the meter for the next take.
    EXPECT_EQ(meter.take(), 0.9f);
}

TEST_F(LevelMeterStoreTest, TheTimerDoesNothingOnceTheStoreIsGone) {
    store->start();
    std::weak_ptr<LevelMeterStore> weak = store;
    store.reset();
    EXPECT_TRUE(weak.expired()) << "the timer does not hold the store";
    meter.raise(0.5f);
    vt.advance(1.0);
    // The peak stays in the meter because no tick ran.
    EXPECT_EQ(meter.take(), 0.5f);
}

}  // namespace
}  // namespace tembrel
