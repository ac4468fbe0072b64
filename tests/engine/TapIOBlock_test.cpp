/*
 * Checks that a TapIOBlock stored in an IO-block function wrapper scales the input by the tap's
 * gain times the shared gain cell's value, and that the wrapper alone keeps both objects alive
 * until it is cleared.
 */
#include "engine/taps/TapIOBlock.h"

#include <gtest/gtest.h>

#include <functional>

namespace tembrel {
namespace {

using AudioDeviceIOBlock = std::function<void(const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&,
                                              AudioBufferList&, const AudioTimeStamp&)>;

TEST(TapIOBlock, AppliesTheMasterGainCellAndKeepsItsObjectsAlive) {
    auto control = std::make_shared<TapControl>(48000);
    auto cell = std::make_shared<RealtimeGain>();
    control->gain = 0.8f;
    cell->value = 0.5f;
    AudioDeviceIOBlock block = TapIOBlock{control, cell};
    std::weak_ptr<TapControl> weakControl = control;
    std::weak_ptr<RealtimeGain> weakCell = cell;
    // Dropping the test's own references leaves the block as the only owner of both objects.
    control.reset();
    cell.reset();

    OwnedAudioBufferList in({2}, 4), out({2}, 4);
    std::fill(in.samples(0).begin(), in.samples(0).end(), 1.0f);
    const AudioTimeStamp now;
    block(now, in.list(), now, out.list(), now);
    // Channel 0 of the input is all 1.0, so each output sample must be 0.5 × 0.8 = 0.4.
    for (float v : out.samples(0)) EXPECT_EQ(v, 1.0f * (0.5f * 0.8f));

    EXPECT_FALSE(weakControl.expired());
    EXPECT_FALSE(weakCell.expired());
    block = nullptr;
    EXPECT_TRUE(weakControl.expired());
    EXPECT_TRUE(weakCell.expired());
}

}  // namespace
}  // namespace tembrel
