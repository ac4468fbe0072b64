#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include "engine/devices/AudioLevelMeter.h"
#include "engine/taps/RealtimeGain.h"
#include "engine/taps/TapIOBlock.h"

namespace tembrel {
namespace {

// Samples stay within ±1, the largest scale is duck 1 × master 1.5 × gain 2,
// and every EQ band stays within ±6 dB, where a stage amplifies at most 2×.
// Switching designs with the memory kept adds transients (the largest output
// seen is about 5, against this bound of 24); a torn coefficient bank or an
// unstable filter grows far past it, and NaN fails the comparison.
constexpr float maxScale = 1.0f * 1.5f * 2.0f;
constexpr float bound = maxScale * 2.0f * 2.0f * 2.0f;

TEST(TapControlConcurrency, AudioCyclesStayBoundedWhileTheMainThreadChangesEverything) {
    auto control = std::make_shared<TapControl>(48000);
    auto cell = std::make_shared<RealtimeGain>();
    const TapIOBlock block{control, cell};
    AudioLevelMeter::shared().take();

    std::atomic<bool> audioDone{false};  // release by the audio thread at the end, acquire by the main loop
    float largest = 0.0f;                // written by the audio thread, read after join
    long badSamples = 0;

    std::thread audio([&] {
        OwnedAudioBufferList in({2, 6}, 128), out({2, 6}, 128);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        const AudioTimeStamp now;
        for (int cycle = 0; cycle < 3000; ++cycle) {
            for (std::size_t b = 0; b < 2; ++b)
                for (float& v : in.samples(b)) v = sample(random);
            block(now, in.list(), now, out.list(), now);
            for (std::size_t b = 0; b < 2; ++b)
                for (float v : out.samples(b)) {
                    if (!(std::fabs(v) <= bound)) ++badSamples;
                    largest = std::max(largest, std::fabs(v));
                }
        }
        audioDone.store(true, std::memory_order_release);
    });

    float largestMeter = 0.0f;
    for (int i = 0; !audioDone.load(std::memory_order_acquire); ++i) {
        cell->value = static_cast<float>(i % 7) * 0.25f;
        control->gain = static_cast<float>(i % 5) * 0.5f;
        control->isMuted = i % 11 == 0;
        control->duckTarget = 0.25f + static_cast<float>(i % 4) * 0.25f;
        if (i % 9 == 0) {
            control->updateEQ(0, 0, 0);
        } else {
            control->updateEQ(static_cast<float>((i * 7) % 25 - 12) * 0.5f, static_cast<float>((i * 11) % 25 - 12) * 0.5f,
                              static_cast<float>(i % 13) * 0.5f);
        }
        if (i % 3 == 0) control->recentPeak = 0.0f;
        largestMeter = std::max(largestMeter, AudioLevelMeter::shared().take());
    }
    audio.join();

    EXPECT_EQ(badSamples, 0) << "largest output " << largest;
    EXPECT_GT(largest, 0.0f);
    EXPECT_LE(largestMeter, 1.0f);
    for (const auto& z : control->state) EXPECT_TRUE(std::isfinite(z.load()));
}

}  // namespace
}  // namespace tembrel
