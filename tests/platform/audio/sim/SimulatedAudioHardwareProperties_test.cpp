/*
 * Exercises the property interface of SimulatedAudioHardware through the typed read and write
 * helpers. It covers lists and translations on the system object, the values a device spec turns
 * into, the status codes for a wrong object, scope, element or size, per-element volume controls,
 * malformed raw stream layouts and injected failures. Each output variable starts at a value the
 * call would not give, so an unwritten result shows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SimTestRig.h"
#include "platform/audio/BufferListLayout.h"

namespace tembrel {
namespace {

// rig comes first so that hw can bind to the hardware it owns.
struct SimPropertiesTest : ::testing::Test {
    test::SimTestRig rig;
    SimulatedAudioHardware& hw = rig.hw;
};

TEST_F(SimPropertiesTest, SystemObjectListsAndTranslations) {
    const AudioObjectID speakers = rig.addSpeakers("spk");
    const AudioObjectID music = rig.addProcess(501, SimSignal::silence());
    const AudioObjectID mail = rig.addProcess(502, SimSignal::silence(), false);

    std::vector<AudioObjectID> ids;
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, {kProcessObjectListProperty}, ids), kAudioOK);
    // The process list keeps the order of adding and includes processes that are not playing.
    EXPECT_EQ(ids, (std::vector<AudioObjectID>{music, mail}));
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, {kDevicesProperty}, ids), kAudioOK);
    EXPECT_EQ(ids, (std::vector<AudioObjectID>{speakers}));

    struct PidCase {
        std::int32_t pid;
        AudioObjectID expected;
    };
    // An unknown pid still answers kAudioOK and yields kUnknownObject, so a lookup miss is a value
    // rather than an error; the 77 shows that the result was written.
    for (const PidCase& c : {PidCase{501, music}, PidCase{502, mail}, PidCase{999, kUnknownObject}}) {
        std::uint32_t object = 77;
        EXPECT_EQ(readUInt32(hw, kSystemObject, {kTranslatePIDToProcessProperty}, object, bytesOf(c.pid)),
                  kAudioOK);
        EXPECT_EQ(object, c.expected) << c.pid;
    }
    std::uint32_t object = 0;
    // The pid qualifier must be four bytes; a two-byte one is refused by size.
    const std::int16_t shortPid = 501;
    EXPECT_EQ(readUInt32(hw, kSystemObject, {kTranslatePIDToProcessProperty}, object, bytesOf(shortPid)),
              kAudioBadPropertySize);

    EXPECT_EQ(readUInt32(hw, kSystemObject, {kTranslateUIDToDeviceProperty}, object, textBytes("spk")), kAudioOK);
    EXPECT_EQ(object, speakers);
    EXPECT_EQ(readUInt32(hw, kSystemObject, {kTranslateUIDToDeviceProperty}, object, textBytes("gone")), kAudioOK);
    EXPECT_EQ(object, kUnknownObject);

    std::int32_t pid = 0;
    EXPECT_EQ(readInt32(hw, mail, {kProcessPIDProperty}, pid), kAudioOK);
    EXPECT_EQ(pid, 502);
    std::uint32_t running = 9;
    // Follows the playing flag: mail was added not playing, so it reads 0 until setProcessPlaying.
    EXPECT_EQ(readUInt32(hw, mail, {kProcessIsRunningOutputProperty}, running), kAudioOK);
    EXPECT_EQ(running, 0u);
    hw.setProcessPlaying(mail, true);
    EXPECT_EQ(readUInt32(hw, mail, {kProcessIsRunningOutputProperty}, running), kAudioOK);
    EXPECT_EQ(running, 1u);
}

TEST_F(SimPropertiesTest, DeviceProperties) {
    SimDeviceSpec headphones;
    headphones.uid = "bt-1";
    headphones.name = "Ünïcode Buds";
    headphones.transportType = kTransportBluetoothLE;
    // Two output streams of two channels each, read back below as four output channels.
    headphones.outputBuffers = {2, 2};
    headphones.nominalSampleRate = 44100;
    const AudioObjectID bt = hw.addDevice(headphones);

    SimDeviceSpec mic;
    mic.uid = "mic";
    mic.name = "Microphone";
    // No output streams, so its output channel count reads 0.
    mic.outputBuffers = {};
    mic.inputChannels = 1;
    const AudioObjectID input = hw.addDevice(mic);

    std::string text;
    EXPECT_EQ(readText(hw, bt, {kDeviceUIDProperty}, text), kAudioOK);
    EXPECT_EQ(text, "bt-1");
    EXPECT_EQ(readText(hw, bt, {kNameProperty}, text), kAudioOK);
    EXPECT_EQ(text, "Ünïcode Buds");
    std::uint32_t code = 0;
    EXPECT_EQ(readUInt32(hw, bt, {kTransportTypeProperty}, code), kAudioOK);
    EXPECT_EQ(code, kTransportBluetoothLE);
    double rate = 0;
    EXPECT_EQ(readFloat64(hw, bt, {kNominalSampleRateProperty}, rate), kAudioOK);
    EXPECT_EQ(rate, 44100.0);
    std::uint32_t alive = 0;
    EXPECT_EQ(readUInt32(hw, bt, {kDeviceIsAliveProperty}, alive), kAudioOK);
    EXPECT_EQ(alive, 1u);

    std::uint64_t channels = 0;
    EXPECT_EQ(readOutputChannelCount(hw, bt, channels), kAudioOK);
    EXPECT_EQ(channels, 4u);
    EXPECT_EQ(readOutputChannelCount(hw, input, channels), kAudioOK);
    EXPECT_EQ(channels, 0u);

    // The input-only device never becomes a default output.
    EXPECT_EQ(hw.defaultOutputDevice(), bt);
    EXPECT_EQ(writeUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, input), kAudioBadParameter);
    EXPECT_EQ(hw.defaultOutputDevice(), bt);
}

TEST_F(SimPropertiesTest, WrongObjectScopeOrSizeFails) {
    const AudioObjectID speakers = rig.addSpeakers();
    struct Case {
        const char* what;
        AudioObjectID object;
        PropertyAddress address;
        AudioStatus expected;
    };
    // Only the unknown object gives kAudioBadObject. On a known device the other four fail as
    // unknown properties: a foreign selector, the wrong scope, the wrong element, or a volume the
    // spec never declared.
    const Case cases[] = {
        {"unknown object", 4711, {kDeviceUIDProperty}, kAudioBadObject},
        {"process property on a device", speakers, {kProcessPIDProperty}, kAudioUnknownProperty},
        {"stream configuration in global scope", speakers, {kStreamConfigurationProperty}, kAudioUnknownProperty},
        {"uid on another element", speakers, {kDeviceUIDProperty, kScopeGlobal, 3}, kAudioUnknownProperty},
        {"volume on a device without one", speakers, {kVolumeScalarProperty, kScopeOutput, 0}, kAudioUnknownProperty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t size = 0;
        EXPECT_EQ(hw.getPropertyDataSize(c.object, c.address, {}, size), c.expected);
        bool has = true;
        // For unknown properties hasProperty itself succeeds and reports false; the bad-object
        // case is not asked.
        if (c.expected == kAudioUnknownProperty) {
            EXPECT_EQ(hw.hasProperty(c.object, c.address, has), kAudioOK);
            EXPECT_FALSE(has);
        }
    }

    // A scalar needs room for all of it; an id list is cut to whole entries.
    std::uint16_t small = 0;
    // Two bytes cannot hold a four-byte object id.
    std::uint32_t size = sizeof small;
    EXPECT_EQ(hw.getPropertyData(kSystemObject, {kDefaultOutputDeviceProperty}, {}, size, &small),
              kAudioBadPropertySize);
    rig.addSpeakers("second");
    AudioObjectID one[1] = {};
    // Six bytes are offered with two devices listed. One whole four-byte id fits, so size comes
    // back as 4 and only the first device is written.
    size = 6;
    EXPECT_EQ(hw.getPropertyData(kSystemObject, {kDevicesProperty}, {}, size, one), kAudioOK);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(one[0], speakers);
    // Read-only properties refuse writes.
    EXPECT_EQ(writeUInt32(hw, speakers, {kDeviceIsAliveProperty}, 0), kAudioNotSettable);
}

TEST_F(SimPropertiesTest, HardwareVolumeExistsAndIsSettablePerElement) {
    SimDeviceSpec spec;
    spec.uid = "usb";
    spec.name = "USB";
    // Element 1 is settable at 0.4, element 2 is read-only at 0.6, and elements 0 and 3 have no
    // control.
    spec.volumeControls = {{1, true, 0.4f}, {2, false, 0.6f}};
    const AudioObjectID device = hw.addDevice(spec);

    struct Case {
        std::uint32_t element;
        bool has;
        bool settable;
    };
    // has and settable start opposite to the expected answer, so a call that left them untouched
    // would fail. On a missing control isPropertySettable errs with kAudioUnknownProperty yet
    // still leaves settable false.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}, Case{3, false, false}}) {
        const PropertyAddress volume{kVolumeScalarProperty, kScopeOutput, c.element};
        bool has = !c.has;
        EXPECT_EQ(hw.hasProperty(device, volume, has), kAudioOK);
        EXPECT_EQ(has, c.has) << c.element;
        bool settable = !c.settable;
        EXPECT_EQ(hw.isPropertySettable(device, volume, settable), c.has ? kAudioOK : kAudioUnknownProperty);
        EXPECT_EQ(settable, c.settable) << c.element;
    }
    // Input scope has none.
    bool has = true;
    EXPECT_EQ(hw.hasProperty(device, {kVolumeScalarProperty, kScopeInput, 1}, has), kAudioOK);
    EXPECT_FALSE(has);

    float value = 0;
    EXPECT_EQ(writeFloat32(hw, device, {kVolumeScalarProperty, kScopeOutput, 1}, 0.25f), kAudioOK);
    EXPECT_EQ(readFloat32(hw, device, {kVolumeScalarProperty, kScopeOutput, 1}, value), kAudioOK);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(writeFloat32(hw, device, {kVolumeScalarProperty, kScopeOutput, 2}, 0.9f), kAudioNotSettable);
    EXPECT_EQ(readFloat32(hw, device, {kVolumeScalarProperty, kScopeOutput, 2}, value), kAudioOK);
    EXPECT_EQ(value, 0.6f);
}

TEST_F(SimPropertiesTest, MalformedStreamConfigurationFromTheDeviceIsAnErrorNotAnOverRead) {
    struct Case {
        const char* what;
        std::uint32_t count;
        std::size_t size;
    };
    // The first four bytes hold the stream count. Three bytes cannot even hold it, 4 streams are
    // claimed in 8 bytes, and 1 stream in 16 bytes is still short of a whole record.
    const Case cases[] = {{"empty header", 0, 3}, {"count without records", 4, 8}, {"half a record", 1, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimDeviceSpec spec;
        spec.uid = c.what;
        spec.name = c.what;
        std::vector<std::byte> raw(c.size, std::byte{0});
        // Copies at most four bytes, so the three-byte case gets only part of the count.
        std::memcpy(raw.data(), &c.count, std::min<std::size_t>(4, c.size));
        spec.rawOutputStreamConfiguration = raw;
        const AudioObjectID device = hw.addDevice(spec);
        std::uint64_t channels = 99;
        EXPECT_EQ(readOutputChannelCount(hw, device, channels), kAudioBadPropertySize);
        // On the size error the channel count keeps its previous value instead of being read from
        // past the data.
        EXPECT_EQ(channels, 99u);
    }
}

TEST_F(SimPropertiesTest, PropertyFailureHitsEveryAccessUntilCleared) {
    const AudioObjectID a = rig.addSpeakers("a");
    const AudioObjectID b = rig.addSpeakers("b");
    // Fails the UID only on a: every access to it, hasProperty included, returns -42, while b
    // reads normally.
    hw.failProperty(kDeviceUIDProperty, -42, a);
    std::string text;
    EXPECT_EQ(readText(hw, a, {kDeviceUIDProperty}, text), -42);
    bool has = true;
    EXPECT_EQ(hw.hasProperty(a, {kDeviceUIDProperty}, has), -42);
    EXPECT_FALSE(has);
    EXPECT_EQ(readText(hw, b, {kDeviceUIDProperty}, text), kAudioOK);
    EXPECT_EQ(text, "b");

    // With no object the failure applies to every object, writes included, so the default stays on
    // a, the first device added.
    hw.failProperty(kDefaultOutputDeviceProperty, -7);  // every object
    std::uint32_t id = 0;
    EXPECT_EQ(readUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, id), -7);
    EXPECT_EQ(writeUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, b), -7);
    EXPECT_EQ(hw.defaultOutputDevice(), a);

    // Clearing one selector leaves the other failure in place; clearFailures removes them all.
    hw.clearPropertyFailure(kDefaultOutputDeviceProperty);
    EXPECT_EQ(writeUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, b), kAudioOK);
    EXPECT_EQ(readText(hw, a, {kDeviceUIDProperty}, text), -42);
    hw.clearFailures();
    EXPECT_EQ(readText(hw, a, {kDeviceUIDProperty}, text), kAudioOK);
}

TEST_F(SimPropertiesTest, FailNextFailsExactlyThatManyCalls) {
    rig.addSpeakers();
    // Counts calls of getPropertyData whatever the selector: the first two reads fail and the
    // third succeeds.
    hw.failNext(SimCall::getPropertyData, -3, 2);
    std::uint32_t id = 0;
    EXPECT_EQ(readUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, id), -3);
    EXPECT_EQ(readUInt32(hw, kSystemObject, {kDefaultSystemOutputDeviceProperty}, id), -3);
    EXPECT_EQ(readUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, id), kAudioOK);
    // Other calls are not affected.
    hw.failNext(SimCall::getPropertyDataSize, -4);
    EXPECT_EQ(readUInt32(hw, kSystemObject, {kDefaultOutputDeviceProperty}, id), kAudioOK);
    std::vector<AudioObjectID> ids;
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, {kDevicesProperty}, ids), -4);
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, {kDevicesProperty}, ids), kAudioOK);
}

}  // namespace
}  // namespace tembrel
