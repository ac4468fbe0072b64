#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace tembrel {

// One buffer of a stream configuration.
struct StreamBufferInfo {
    std::uint32_t numberChannels = 0;
    std::uint32_t dataByteSize = 0;

    bool operator==(const StreamBufferInfo&) const = default;
};

// The byte form of a buffer list as the stream configuration ('slay') returns it:
//   offset 0   uint32  number of buffers
//   offset 4   uint32  reserved, 0 (keeps the records 8-byte aligned)
//   offset 8 + 16 i:   uint32 channels, uint32 byte size, uint64 data pointer (0 here)
// Native byte order. Readers copy fields out, so the bytes need no alignment.
struct BufferListLayout {
    static constexpr std::size_t headerSize = 8;
    static constexpr std::size_t recordSize = 16;

    static std::size_t byteSize(std::size_t buffers) { return headerSize + buffers * recordSize; }
    static std::vector<std::byte> serialize(std::span<const StreamBufferInfo> buffers);

    // Reads the buffers, never past bytes.size(). kAudioBadPropertySize when the
    // bytes are shorter than the header or than the count says.
    static AudioStatus parse(std::span<const std::byte> bytes, std::vector<StreamBufferInfo>& buffers);

    // Sum of the channels of every buffer, with the same checks as parse.
    static AudioStatus totalChannels(std::span<const std::byte> bytes, std::uint64_t& channels);
};

}  // namespace tembrel
