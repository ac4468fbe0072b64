/*
 * Tests the property read and write helpers against a scripted AudioHardware that returns fixed
 * bytes and can report different sizes at the size step and the data step. Each test loads a value
 * with set, may override the reported size, written size or status, calls a helper, and checks the
 * returned status and whether the output argument was changed. The hardware records the last
 * qualifier and the last written bytes so tests can compare them with what was passed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AudioPropertyAccess.h"
#include "platform/audio/BufferListLayout.h"

namespace tembrel {
namespace {

// Answers every property with scripted bytes; can misreport sizes, as a
// faulty back end might.
class ScriptedHardware final : public AudioHardware {
public:
    // Bytes copied out by getPropertyData.
    std::vector<std::byte> value;
    std::uint32_t reportedSize = 0;             // what the size call says
    std::optional<std::uint32_t> writtenSize;   // what the data call claims to have written
    // Returned by the query, size, data and write calls; the listener, tap, aggregate and
    // IO-procedure calls always fail instead.
    AudioStatus status = kAudioOK;
    // Qualifier bytes seen by the most recent data call.
    std::vector<std::byte> lastQualifier;
    std::vector<std::byte> lastWrite;

    // Keeps the reported size equal to the new value's length; tests that need a mismatch
    // overwrite reportedSize afterwards.
    void set(std::vector<std::byte> bytes) {
        reportedSize = static_cast<std::uint32_t>(bytes.size());
        value = std::move(bytes);
    }

    AudioStatus hasProperty(AudioObjectID, const PropertyAddress&, bool& has) override {
        has = true;
        return status;
    }
    AudioStatus isPropertySettable(AudioObjectID, const PropertyAddress&, bool& s) override {
        s = true;
        return status;
    }
    AudioStatus getPropertyDataSize(AudioObjectID, const PropertyAddress&, std::span<const std::byte>,
                                    std::uint32_t& size) override {
        size = reportedSize;
        return status;
    }
    AudioStatus getPropertyData(AudioObjectID, const PropertyAddress&, std::span<const std::byte> q,
                                std::uint32_t& ioSize, void* data) override {
        // The qualifier is recorded before the status check, so it is captured even when the call
        // fails.
        lastQualifier.assign(q.begin(), q.end());
        if (status != kAudioOK) return status;
        // At most the caller's buffer size is copied; ioSize then reports writtenSize if set,
        // otherwise the bytes actually copied, which lets a test claim more bytes than the buffer
        // held.
        const std::size_t n = std::min<std::size_t>(ioSize, value.size());
        if (n > 0) std::memcpy(data, value.data(), n);
        ioSize = writtenSize.value_or(static_cast<std::uint32_t>(n));
        return kAudioOK;
    }
    AudioStatus setPropertyData(AudioObjectID, const PropertyAddress&, std::span<const std::byte> d) override {
        lastWrite.assign(d.begin(), d.end());
        return status;
    }
    AudioStatus addPropertyListener(AudioObjectID, const PropertyAddress&, PropertyListenerBlock,
                                    PropertyListenerToken&) override { return kAudioUnspecifiedError; }
    AudioStatus removePropertyListener(AudioObjectID, const PropertyAddress&, PropertyListenerToken) override {
        return kAudioUnspecifiedError;
    }
    AudioStatus createProcessTap(const ProcessTapDescription&, AudioObjectID&) override { return kAudioUnspecifiedError; }
    AudioStatus destroyProcessTap(AudioObjectID) override { return kAudioUnspecifiedError; }
    AudioStatus createAggregateDevice(const AggregateDeviceDescription&, AudioObjectID&) override {
        return kAudioUnspecifiedError;
    }
    AudioStatus destroyAggregateDevice(AudioObjectID) override { return kAudioUnspecifiedError; }
    AudioStatus createIOProcIDWithBlock(AudioObjectID, AudioDeviceIOBlock, AudioDeviceIOProcID&) override {
        return kAudioUnspecifiedError;
    }
    AudioStatus deviceStart(AudioObjectID, AudioDeviceIOProcID) override { return kAudioUnspecifiedError; }
    AudioStatus deviceStop(AudioObjectID, AudioDeviceIOProcID) override { return kAudioUnspecifiedError; }
    AudioStatus destroyIOProcID(AudioObjectID, AudioDeviceIOProcID) override { return kAudioUnspecifiedError; }
};

// Raw bytes of a value in host byte order, used both to script values and to compare qualifiers
// and writes.
template <typename T>
std::vector<std::byte> bytesOfValue(T v) {
    std::vector<std::byte> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// The scripted hardware never looks at the address, so one address serves every call.
const PropertyAddress kAny{fourCC("test")};

// The first character lands in the high byte of the packed 32-bit code.
static_assert(fourCC("dOut") == 0x644F7574u);
static_assert(fourCC("uid ") == 0x75696420u);

TEST(AudioPropertyAccessTest, ScalarReadsNeedExactlyTheirSize) {
    ScriptedHardware hw;
    hw.set(bytesOfValue<std::uint32_t>(7));
    std::uint32_t u = 0;
    EXPECT_EQ(readUInt32(hw, 5, kAny, u), kAudioOK);
    EXPECT_EQ(u, 7u);

    hw.set(bytesOfValue(44100.0));
    double d = 0;
    EXPECT_EQ(readFloat64(hw, 5, kAny, d), kAudioOK);
    EXPECT_EQ(d, 44100.0);

    // Fewer bytes than the type: an error, and the value is untouched.
    hw.set(bytesOfValue<std::uint16_t>(3));
    // A sentinel that shows the failed read left the output alone.
    u = 9;
    EXPECT_EQ(readUInt32(hw, 5, kAny, u), kAudioBadPropertySize);
    EXPECT_EQ(u, 9u);

    // A failing status from the hardware is returned as is, and d keeps its previous value.
    hw.status = kAudioUnknownProperty;
    EXPECT_EQ(readFloat64(hw, 5, kAny, d), kAudioUnknownProperty);
    EXPECT_EQ(d, 44100.0);
}

TEST(AudioPropertyAccessTest, QualifierIsPassedAsItsBytes) {
    ScriptedHardware hw;
    hw.set(bytesOfValue<std::uint32_t>(12));
    const std::int32_t pid = 4242;
    std::uint32_t object = 0;
    // A scalar qualifier reaches the hardware as exactly its own bytes.
    EXPECT_EQ(readUInt32(hw, kSystemObject, kAny, object, bytesOf(pid)), kAudioOK);
    EXPECT_EQ(hw.lastQualifier, bytesOfValue(pid));

    // The text qualifier arrives without an added terminator: the recorded bytes compare equal to
    // the string only if their length is exactly its UTF-8 byte count.
    EXPECT_EQ(readUInt32(hw, kSystemObject, kAny, object, textBytes("uid-é")), kAudioOK);
    const std::string text(reinterpret_cast<const char*>(hw.lastQualifier.data()), hw.lastQualifier.size());
    EXPECT_EQ(text, "uid-é");
}

TEST(AudioPropertyAccessTest, TextAndIdListsUseOnlyTheBytesReturned) {
    ScriptedHardware hw;
    // The en dash takes several bytes, so the byte length is larger than the number of characters.
    const std::string name = "Tembrel – Music";
    hw.set(std::vector<std::byte>(reinterpret_cast<const std::byte*>(name.data()),
                                  reinterpret_cast<const std::byte*>(name.data()) + name.size()));
    std::string text;
    EXPECT_EQ(readText(hw, 3, kAny, text), kAudioOK);
    EXPECT_EQ(text, name);

    hw.set({});
    // An empty value gives an empty string and replaces the old text rather than keeping it.
    text = "old";
    EXPECT_EQ(readText(hw, 3, kAny, text), kAudioOK);
    EXPECT_EQ(text, "");

    // Ten bytes: two whole ids, the partial third is dropped.
    std::vector<std::byte> ids = bytesOfValue<std::uint32_t>(21);
    const auto second = bytesOfValue<std::uint32_t>(22);
    ids.insert(ids.end(), second.begin(), second.end());
    ids.push_back(std::byte{1});
    ids.push_back(std::byte{2});
    hw.set(ids);
    std::vector<AudioObjectID> list;
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, kAny, list), kAudioOK);
    EXPECT_EQ(list, (std::vector<AudioObjectID>{21, 22}));

    // The list shrank between the size and the data call.
    hw.set(bytesOfValue<std::uint32_t>(30));
    // The size call claims 12 bytes but the data call copies only 4, so the list is built from the
    // bytes written and has one id.
    hw.reportedSize = 12;
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, kAny, list), kAudioOK);
    EXPECT_EQ(list, (std::vector<AudioObjectID>{30}));
}

TEST(AudioPropertyAccessTest, ClaimOfMoreBytesThanTheBufferHeldIsAnError) {
    ScriptedHardware hw;
    hw.set(bytesOfValue<std::uint32_t>(1));
    // The data call claims 64 bytes although the buffer the helper passed held only 4.
    hw.writtenSize = 64;
    std::vector<AudioObjectID> list{5};
    EXPECT_EQ(readObjectIDs(hw, kSystemObject, kAny, list), kAudioBadPropertySize);
    // On this error the outputs keep their old contents.
    EXPECT_EQ(list, (std::vector<AudioObjectID>{5}));
    std::string text = "kept";
    EXPECT_EQ(readText(hw, 3, kAny, text), kAudioBadPropertySize);
    EXPECT_EQ(text, "kept");
    std::uint64_t channels = 0;
    EXPECT_EQ(readOutputChannelCount(hw, 3, channels), kAudioBadPropertySize);
}

TEST(AudioPropertyAccessTest, OutputChannelCountParsesTheStreamConfiguration) {
    ScriptedHardware hw;
    std::uint64_t channels = 99;
    // Two streams of 2 and 1 channels give a total of 3.
    hw.set(BufferListLayout::serialize(std::vector<StreamBufferInfo>{{2, 4096}, {1, 2048}}));
    EXPECT_EQ(readOutputChannelCount(hw, 3, channels), kAudioOK);
    EXPECT_EQ(channels, 3u);

    hw.set({});
    // An empty property is read as zero channels, not as an error.
    EXPECT_EQ(readOutputChannelCount(hw, 3, channels), kAudioOK);
    EXPECT_EQ(channels, 0u);

    // Count of 3 with room for one record.
    std::vector<std::byte> bytes = BufferListLayout::serialize(std::vector<StreamBufferInfo>{{2, 0}});
    const std::uint32_t three = 3;
    // Overwrites the count field at the start of the header.
    std::memcpy(bytes.data(), &three, 4);
    hw.set(bytes);
    channels = 99;
    EXPECT_EQ(readOutputChannelCount(hw, 3, channels), kAudioBadPropertySize);
    EXPECT_EQ(channels, 99u);
}

TEST(AudioPropertyAccessTest, WritesPassTheValueBytes) {
    ScriptedHardware hw;
    EXPECT_EQ(writeUInt32(hw, kSystemObject, kAny, 17), kAudioOK);
    EXPECT_EQ(hw.lastWrite, bytesOfValue<std::uint32_t>(17));
    // With a failing status the bytes are still handed to the hardware and its status is returned.
    hw.status = kAudioNotSettable;
    EXPECT_EQ(writeFloat32(hw, 3, kAny, 0.5f), kAudioNotSettable);
    EXPECT_EQ(hw.lastWrite, bytesOfValue(0.5f));
}

}  // namespace
}  // namespace tembrel
