/*
 * Converts between StreamBufferInfo lists and the 'slay' byte layout described in the header.
 * Fields are copied with memcpy at computed offsets, so the bytes need no alignment. parse and
 * totalChannels both call checkedCount first, which ensures every record they index lies inside
 * the bytes.
 */
#include "platform/audio/BufferListLayout.h"

#include <cstring>

namespace tembrel {

namespace {

std::uint32_t readU32(std::span<const std::byte> bytes, std::size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

void writeU32(std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// Checks the header and the count against the size; the count is returned.
AudioStatus checkedCount(std::span<const std::byte> bytes, std::size_t& count) {
    if (bytes.size() < BufferListLayout::headerSize) return kAudioBadPropertySize;
    const std::size_t n = readU32(bytes, 0);
    // Divide rather than multiply so a huge count cannot overflow the check.
    if (n > (bytes.size() - BufferListLayout::headerSize) / BufferListLayout::recordSize)
        return kAudioBadPropertySize;
    // For example, 40 bytes hold at most (40 - 8) / 16 = 2 records, so a count of 3 is refused.
    count = n;
    return kAudioOK;
}

}  // namespace

std::vector<std::byte> BufferListLayout::serialize(std::span<const StreamBufferInfo> buffers) {
    // Zero-filled so the reserved header word and each record's pointer field read as 0.
    std::vector<std::byte> bytes(byteSize(buffers.size()), std::byte{0});
    writeU32(bytes, 0, static_cast<std::uint32_t>(buffers.size()));
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        // For example, record 2 starts at 8 + 2 * 16 = 40, with channels at 40 and byte size at
        // 44.
        const std::size_t at = headerSize + i * recordSize;
        writeU32(bytes, at, buffers[i].numberChannels);
        writeU32(bytes, at + 4, buffers[i].dataByteSize);
    }
    return bytes;
}

AudioStatus BufferListLayout::parse(std::span<const std::byte> bytes,
                                    std::vector<StreamBufferInfo>& buffers) {
    std::size_t count = 0;
    if (AudioStatus s = checkedCount(bytes, count); s != kAudioOK) return s;
    // Cleared only after the check, so a failed parse leaves the caller's list as it was.
    buffers.clear();
    buffers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = headerSize + i * recordSize;
        buffers.push_back({readU32(bytes, at), readU32(bytes, at + 4)});
    }
    return kAudioOK;
}

AudioStatus BufferListLayout::totalChannels(std::span<const std::byte> bytes, std::uint64_t& channels) {
    std::size_t count = 0;
    if (AudioStatus s = checkedCount(bytes, count); s != kAudioOK) return s;
    std::uint64_t total = 0;
    // The sum is kept in 64 bits, so adding many uint32 channel counts cannot wrap.
    for (std::size_t i = 0; i < count; ++i) total += readU32(bytes, headerSize + i * recordSize);
    channels = total;
    return kAudioOK;
}

}  // namespace tembrel
