#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/audio/AudioHardware.h"

namespace tembrel {

// Typed reads and writes over AudioHardware. A read succeeds only when the
// hardware returned exactly the bytes of the type asked for (id lists and text:
// whole entries, no more than were asked); the out value is left untouched on
// failure.

template <typename T>
std::span<const std::byte> bytesOf(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::as_bytes(std::span<const T, 1>(&value, 1));
}

inline std::span<const std::byte> textBytes(std::string_view text) {
    return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

AudioStatus readUInt32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                       std::uint32_t& value, std::span<const std::byte> qualifier = {});
AudioStatus readInt32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                      std::int32_t& value, std::span<const std::byte> qualifier = {});
AudioStatus readFloat32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                        float& value);
AudioStatus readFloat64(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                        double& value);
AudioStatus readText(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                     std::string& text);
AudioStatus readObjectIDs(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                          std::vector<AudioObjectID>& ids);

// Total output channels of a device's stream configuration ('slay', output
// scope). A size of 0 reads as 0 channels; a malformed configuration is an error.
AudioStatus readOutputChannelCount(AudioHardware& hw, AudioObjectID device, std::uint64_t& channels);

AudioStatus writeUInt32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                        std::uint32_t value);
AudioStatus writeFloat32(AudioHardware& hw, AudioObjectID object, const PropertyAddress& address,
                         float value);

}  // namespace tembrel
