/*
 * Turns AudioHardware's raw-byte property calls into typed reads and writes. Scalars are read in
 * one call into a local, and copied out only when exactly sizeof(T) bytes came back. Text, id
 * lists and the stream configuration first ask the size, then read into a buffer of that size,
 * which is trimmed to the byte count actually returned. Out values are assigned only after every
 * check passes, so a failing call leaves them as they were. Writes hand the value's native bytes
 * straight to setPropertyData.
 */
#include "platform/audio/AudioPropertyAccess.h"

#include <cstring>

#include "platform/audio/BufferListLayout.h"

namespace tembrel {

namespace {

template <typename T>
AudioStatus readScalar(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                       T& value, std::span<const std::byte> qualifier) {
    // Read into a local, not into value, so the caller's value is untouched when the status or the
    // size check fails.
    T read{};
    std::uint32_t size = sizeof(T);
    const AudioStatus status = hw.getPropertyData(object, address, qualifier, size, &read);
    if (status != kAudioOK) return status;
    // A short answer is refused rather than half-filling the value, e.g. 2 bytes returned for a
    // uint32 read.
    if (size != sizeof(T)) return kAudioBadPropertySize;
    value = read;
    return kAudioOK;
}

// Size, then data; the returned size is checked against the buffer handed in.
AudioStatus readBytes(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                      std::vector<std::byte>& bytes) {
    std::uint32_t size = 0;
    // No qualifier is passed, so these variable-size reads only cover unqualified properties.
    AudioStatus status = hw.getPropertyDataSize(object, address, {}, size);
    if (status != kAudioOK) return status;
    std::vector<std::byte> buffer(size);
    std::uint32_t ioSize = size;
    status = hw.getPropertyData(object, address, {}, ioSize, buffer.data());
    if (status != kAudioOK) return status;
    // A returned count above the capacity handed in is refused. A smaller one is kept: asked for
    // 10 bytes, 6 returned, the buffer is cut to 6.
    if (ioSize > size) return kAudioBadPropertySize;
    buffer.resize(ioSize);
    bytes = std::move(buffer);
    return kAudioOK;
}

}  // namespace

AudioStatus readUInt32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                       std::uint32_t& value, std::span<const std::byte> qualifier) {
    return readScalar(hw, object, address, value, qualifier);
}

AudioStatus readInt32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                      std::int32_t& value, std::span<const std::byte> qualifier) {
    return readScalar(hw, object, address, value, qualifier);
}

AudioStatus readFloat32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                        float& value) {
    return readScalar(hw, object, address, value, {});
}

AudioStatus readFloat64(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                        double& value) {
    return readScalar(hw, object, address, value, {});
}

AudioStatus readText(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                     std::string& text) {
    std::vector<std::byte> bytes;
    const AudioStatus status = readBytes(hw, object, address, bytes);
    if (status != kAudioOK) return status;
    // The length comes from the byte count, not from a terminator.
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return kAudioOK;
}

AudioStatus readObjectIDs(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                          std::vector<AudioObjectID>& ids) {
    std::vector<std::byte> bytes;
    const AudioStatus status = readBytes(hw, object, address, bytes);
    if (status != kAudioOK) return status;
    // A trailing partial entry is dropped, never read.
    std::vector<AudioObjectID> read(bytes.size() / sizeof(AudioObjectID));
    // memcpy is skipped for an empty list because data() of an empty vector may be null. For
    // example, 10 bytes give 2 ids.
    if (!read.empty()) std::memcpy(read.data(), bytes.data(), read.size() * sizeof(AudioObjectID));
    ids = std::move(read);
    return kAudioOK;
}

AudioStatus readOutputChannelCount(AudioHardware& hw, AudioObjectID device, std::uint64_t& channels) {
    std::vector<std::byte> bytes;
    const AudioStatus status =
        readBytes(hw, device, {kStreamConfigurationProperty, kScopeOutput, kElementMain}, bytes);
    if (status != kAudioOK) return status;
    // An empty configuration counts as 0 channels here; totalChannels would reject bytes shorter
    // than its 8-byte header.
    if (bytes.empty()) {
        channels = 0;
        return kAudioOK;
    }
    return BufferListLayout::totalChannels(bytes, channels);
}

AudioStatus writeUInt32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                        std::uint32_t value) {
    // bytesOf yields the value's native-order bytes, the same form readScalar copies back.
    return hw.setPropertyData(object, address, bytesOf(value));
}

AudioStatus writeFloat32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                         float value) {
    return hw.setPropertyData(object, address, bytesOf(value));
}

}  // namespace tembrel
