#include <gtest/gtest.h>

#include "engine/OutputDeviceStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/core/Log.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

SimDeviceSpec outputSpec(std::string uid, std::string name, std::uint32_t transport = kTransportBuiltIn) {
    SimDeviceSpec spec;
    spec.uid = std::move(uid);
    spec.name = std::move(name);
    spec.transportType = transport;
    return spec;
}

// Simulated hardware on virtual time, in-memory preferences, a captured log.
class OutputDeviceStoreTest : public ::testing::Test {
protected:
    test::VirtualTime vt;
    SimulatedAudioHardware hw{vt.loop};
    Preferences defaults;
    CapturingLogSink log;

    std::shared_ptr<OutputDeviceStore> makeStore() {
        auto store = OutputDeviceStore::create(hw, defaults, vt.loop);
        vt.runUntilIdle();
        return store;
    }

    static std::vector<std::string> uids(const OutputDeviceStore& store) {
        std::vector<std::string> out;
        for (const OutputDevice& d : store.availableDevices().value()) out.push_back(d.uid);
        return out;
    }
};

TEST_F(OutputDeviceStoreTest, ListsOutputDevicesOnTheNextTurn) {
    hw.addDevice(outputSpec("b", "Beta"));
    hw.addDevice(outputSpec("a", "alpha"));
    auto store = OutputDeviceStore::create(hw, defaults, vt.loop);
    EXPECT_TRUE(store->availableDevices().value().empty()) << "applied only on a later turn";
    vt.runUntilIdle();
    EXPECT_EQ(uids(*store), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tembrel
