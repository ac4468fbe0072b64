#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/devices/MasterVolumeStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

// An audio thread reads the master gain cell while the main thread changes the
// gain and the mute: every value it sees is one the store wrote.
TEST(MasterVolumeStoreConcurrency, TheAudioThreadSeesOnlyWrittenValues) {
    test::VirtualTime vt;
    SimulatedAudioHardware sim(vt.loop);
    Preferences defaults;
    auto store = MasterVolumeStore::create(nullptr, sim, defaults);
    std::shared_ptr<RealtimeGain> cell = store->realtimeGain();

    std::atomic<bool> done{false};  // relaxed is enough: only ends the loop
    std::atomic<int> bad{0};
    std::thread audio([&] {
        while (!done.load(std::memory_order_relaxed)) {
            const float v = cell->value.load(std::memory_order_relaxed);
            if (!(v == 0.0f || v == 0.25f || v == 1.0f || v == 1.5f)) bad.fetch_add(1);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        store->setGain(i % 2 ? 0.25f : 1.5f);
        store->setIsMuted(i % 3 == 0);
    }
    done = true;
    audio.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace tembrel
