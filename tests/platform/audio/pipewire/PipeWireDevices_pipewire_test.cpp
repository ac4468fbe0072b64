// The device list, the default output and the volume against what the daemon's own tools report.
#include <gtest/gtest.h>

#include <regex>

#include "engine/devices/HardwareServices.h"
#include "support/PipeWireRig.h"

namespace tembrel::test {
namespace {

// The runtime directory is pointed at an empty temporary directory and PIPEWIRE_REMOTE is cleared,
// so connect finds no daemon to answer.
TEST(PipeWireDevices, NoDaemonGivesNoHardwareAndOneLogLine) {
    TemporaryDirectory empty;
    ::setenv("XDG_RUNTIME_DIR", empty.path().c_str(), 1);
    ::unsetenv("PIPEWIRE_REMOTE");
    CapturingLogSink log;
    SteadyClock clock;
    RunLoop loop(clock);
    EXPECT_EQ(PipeWireAudioHardware::connect(loop), nullptr);
    // Exactly one log line is expected, with this text.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"No PipeWire daemon answered"});
}

TEST(PipeWireDevices, ListsTheSinksWithNamesUIDsAndTransport) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    EXPECT_TRUE(rig.hw->isConnected());
    EXPECT_TRUE(rig.hw->canCaptureOtherApplications());

    const auto list = readDeviceList(*rig.hw);
    ASSERT_TRUE(list);
    struct Expected {
        std::string uid;
        std::string name;
        bool bluetooth;
    };
    // Each sink is looked up by uid, so only the list's size is checked, not its order.
    const std::vector<Expected> expected = {{"speakers", "Speakers", false}, {"headphones", "Headphones", true}};
    ASSERT_EQ(list->size(), expected.size());
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.uid);
        const auto id = rig.device(e.uid);
        ASSERT_TRUE(id);
        EXPECT_EQ(readDeviceUID(*rig.hw, *id), e.uid);
        EXPECT_EQ(readDeviceName(*rig.hw, *id), e.name);
        EXPECT_EQ(isBluetoothDevice(*rig.hw, *id), e.bluetooth);
        EXPECT_TRUE(isOutputDevice(*rig.hw, *id));
        std::uint64_t channels = 0;
        EXPECT_EQ(readOutputChannelCount(*rig.hw, *id, channels), kAudioOK);
        // Both sinks report two output channels.
        EXPECT_EQ(channels, 2u);
    }
    // An unknown uid gives no object id.
    EXPECT_FALSE(rig.device("no-such-sink"));
}

TEST(PipeWireDevices, DefaultOutputIsReadWrittenAndFollowedWhenChangedElsewhere) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    const AudioObjectID speakers = *rig.device("speakers");
    const AudioObjectID headphones = *rig.device("headphones");
    EXPECT_EQ(readSystemDefaultDevice(*rig.hw, kDefaultOutputDeviceProperty), speakers);
    // Both the default output and the system-sound output start on the speakers.
    EXPECT_EQ(readSystemDefaultDevice(*rig.hw, kDefaultSystemOutputDeviceProperty), speakers);

    int heard = 0;
    // kNoListener until addPropertyListener fills in the token.
    PropertyListenerToken token = kNoListener;
    ASSERT_EQ(rig.hw->addPropertyListener(kSystemObject, {kDefaultOutputDeviceProperty},
                                          [&](std::span<const PropertyAddress>) { ++heard; }, token),
              kAudioOK);

    // Ours: the configured default, which the session manager follows.
    ASSERT_EQ(writeSystemDefaultDevice(*rig.hw, kDefaultOutputDeviceProperty, headphones), kAudioOK);
    // The listener is called later, from the loop, so the test pumps until it has been heard.
    ASSERT_TRUE(rig.pumpUntil([&] { return heard > 0; }));
    EXPECT_EQ(readSystemDefaultDevice(*rig.hw, kDefaultOutputDeviceProperty), headphones);
    // The change is checked with the daemon's own tools, through the metadata key and through
    // pactl.
    EXPECT_NE(rig.daemon->run({"pw-metadata", "0", "default.configured.audio.sink"}).find("headphones"),
              std::string::npos);
    EXPECT_NE(rig.daemon->run({"pactl", "get-default-sink"}).find("headphones"), std::string::npos);

    // Another program's change is heard and read.
    heard = 0;
    rig.daemon->run({"pactl", "set-default-sink", "speakers"});
    ASSERT_TRUE(rig.pumpUntil([&] { return heard > 0; }));
    EXPECT_EQ(readSystemDefaultDevice(*rig.hw, kDefaultOutputDeviceProperty), speakers);

    // The system-sound output has no counterpart: the write is accepted and changes nothing.
    EXPECT_EQ(writeSystemDefaultDevice(*rig.hw, kDefaultSystemOutputDeviceProperty, headphones), kAudioOK);
    // The system-sound default still reads as the speakers.
    EXPECT_EQ(readSystemDefaultDevice(*rig.hw, kDefaultSystemOutputDeviceProperty), speakers);
    // The token from registration is needed to remove the listener.
    EXPECT_EQ(rig.hw->removePropertyListener(kSystemObject, {kDefaultOutputDeviceProperty}, token), kAudioOK);
}

// pactl prints the volume as a percentage of the scalar (its cube-root scale).
int pactlPercent(PipeWireRig& rig, const std::string& sink) {
    const std::string out = rig.daemon->run({"pactl", "get-sink-volume", sink});
    std::smatch m;
    // Takes the first percentage in the output, or -1 if pactl printed none.
    if (!std::regex_search(out, m, std::regex("(\\d+)%"))) return -1;
    return std::stoi(m[1]);
}

TEST(PipeWireDevices, VolumeScalarMatchesWhatPactlReportsBothWays) {
    PipeWireRig rig;
    ASSERT_NE(rig.hw, nullptr);
    const AudioObjectID speakers = *rig.device("speakers");
    const PropertyAddress volume{kVolumeScalarProperty, kScopeOutput, kElementMain};
    // Writes wait until the speakers report a settable volume on the main element.
    ASSERT_TRUE(rig.pumpUntil([&] { return hasSettableOutputVolume(*rig.hw, speakers, kElementMain); }));

    struct Case {
        float scalar;
        int percent;
    };
    for (const Case c : {Case{0.5f, 50}, Case{0.25f, 25}, Case{1.0f, 100}}) {
        SCOPED_TRACE(c.scalar);
        ASSERT_EQ(writeFloat32(*rig.hw, speakers, volume, c.scalar), kAudioOK);
        // After the write a round trip is made, then both pactl and the read-back are polled,
        // since each can lag behind.
        rig.hw->roundTrip();
        EXPECT_TRUE(rig.pumpUntil([&] { return pactlPercent(rig, "speakers") == c.percent; }));
        float read = -1;
        EXPECT_TRUE(rig.pumpUntil([&] {
            // A read counts as matching within 0.005 of the written scalar.
            return readFloat32(*rig.hw, speakers, volume, read) == kAudioOK && std::fabs(read - c.scalar) < 0.005f;
        })) << read;
    }

    // The other direction: a volume of 30% set with pactl should read back as a scalar near 0.30.
    rig.daemon->run({"pactl", "set-sink-volume", "speakers", "30%"});
    float read = -1;
    EXPECT_TRUE(rig.pumpUntil([&] {
        return readFloat32(*rig.hw, speakers, volume, read) == kAudioOK && std::fabs(read - 0.30f) < 0.005f;
    })) << read;
}

}  // namespace
}  // namespace tembrel::test
