/*
 * Tests the stream buffer list layout: an 8-byte header holding a 32-bit count, followed by one
 * 16-byte record per stream. The cases serialize lists and parse them back, sum their channels,
 * and feed truncated or overflowing headers that must be rejected without touching the outputs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "platform/audio/BufferListLayout.h"

namespace tembrel {
namespace {

// A zero-filled block of exactly totalSize bytes whose first four bytes hold count when there is
// room for them.
std::vector<std::byte> header(std::uint32_t count, std::size_t totalSize) {
    std::vector<std::byte> bytes(totalSize, std::byte{0});
    if (totalSize >= 4) std::memcpy(bytes.data(), &count, 4);
    return bytes;
}

TEST(BufferListLayoutTest, SerializedListParsesBackWithItsChannelTotal) {
    const std::vector<StreamBufferInfo> buffers{{2, 4096}, {0, 0}, {6, 12288}};
    const std::vector<std::byte> bytes = BufferListLayout::serialize(buffers);
    // An 8-byte header plus three 16-byte records gives 56 bytes.
    EXPECT_EQ(bytes.size(), 8u + 3 * 16);

    std::vector<StreamBufferInfo> parsed;
    EXPECT_EQ(BufferListLayout::parse(bytes, parsed), kAudioOK);
    EXPECT_EQ(parsed, buffers);
    std::uint64_t channels = 99;
    EXPECT_EQ(BufferListLayout::totalChannels(bytes, channels), kAudioOK);
    // 2 + 0 + 6 = 8 channels.
    EXPECT_EQ(channels, 8u);

    // Records need no alignment from the caller: parse from an odd address.
    std::vector<std::byte> shifted(bytes.size() + 1);
    std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
    EXPECT_EQ(BufferListLayout::totalChannels(std::span(shifted).subspan(1), channels), kAudioOK);
    EXPECT_EQ(channels, 8u);
}

TEST(BufferListLayoutTest, EmptyListAndTrailingBytesAreWellFormed) {
    std::uint64_t channels = 99;
    EXPECT_EQ(BufferListLayout::totalChannels(header(0, 8), channels), kAudioOK);
    EXPECT_EQ(channels, 0u);

    // Bytes past the records the count names are not read.
    std::vector<std::byte> bytes = BufferListLayout::serialize(std::vector<StreamBufferInfo>{{2, 8}});
    // Sixteen 0xFF bytes after the single record must not be counted as a second record.
    bytes.resize(bytes.size() + 16, std::byte{0xFF});
    EXPECT_EQ(BufferListLayout::totalChannels(bytes, channels), kAudioOK);
    EXPECT_EQ(channels, 2u);
}

TEST(BufferListLayoutTest, MalformedSizesAreRejectedWithoutReadingPastTheData) {
    struct Case {
        const char* what;
        std::uint32_t count;
        std::size_t size;
    };
    // In each case the block is smaller than 8 + 16 × count bytes, or too short to hold the
    // header.
    const Case cases[] = {
        {"no bytes", 0, 0},
        {"count only", 1, 4},
        {"header cut short", 0, 7},
        {"count 1, no record", 1, 8},
        {"count 1, record cut short", 1, 8 + 15},
        {"count 2, one record", 2, 8 + 16},
        {"count 2, second record cut short", 2, 8 + 31},
        {"count near the 32-bit limit", std::numeric_limits<std::uint32_t>::max(), 8 + 16},
        {"count that overflows a size multiplication", 0x10000001u, 8 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An exactly sized heap block, so a read past its end is caught by ASan.
        const std::vector<std::byte> bytes = header(c.count, c.size);
        std::uint64_t channels = 77;
        EXPECT_EQ(BufferListLayout::totalChannels(bytes, channels), kAudioBadPropertySize);
        // After a rejection, the channel total and the parsed list keep their old values.
        EXPECT_EQ(channels, 77u);
        std::vector<StreamBufferInfo> parsed{{1, 1}};
        EXPECT_EQ(BufferListLayout::parse(bytes, parsed), kAudioBadPropertySize);
        EXPECT_EQ(parsed.size(), 1u);
    }
}

TEST(BufferListLayoutTest, ChannelTotalDoesNotWrapAt32Bits) {
    const std::vector<StreamBufferInfo> buffers{{0xFFFFFFFFu, 0}, {2, 0}};
    std::uint64_t channels = 0;
    EXPECT_EQ(BufferListLayout::totalChannels(BufferListLayout::serialize(buffers), channels), kAudioOK);
    // 0xFFFFFFFF + 2 is 0x100000001, which would wrap to 1 if summed in 32 bits.
    EXPECT_EQ(channels, 0xFFFFFFFFull + 2);
}

}  // namespace
}  // namespace tembrel
