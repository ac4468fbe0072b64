#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/PropertyAddress.h"

// How a hardware back end lays out a property's value as the bytes the
// interface hands over (see AudioHardware.h): scalars in native byte order,
// text without terminator, id lists as packed arrays.
namespace tembrel::property_bytes {

template <typename T>
void putValue(std::vector<std::byte>& bytes, T value) {
    bytes.resize(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
}

inline void putText(std::vector<std::byte>& bytes, const std::string& text) {
    bytes.resize(text.size());
    if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
}

inline void putIDs(std::vector<std::byte>& bytes, const std::vector<AudioObjectID>& ids) {
    bytes.resize(ids.size() * sizeof(AudioObjectID));
    if (!ids.empty()) std::memcpy(bytes.data(), ids.data(), bytes.size());
}

inline bool isGlobalMain(const PropertyAddress& a) { return a.scope == kScopeGlobal && a.element == kElementMain; }

}  // namespace tembrel::property_bytes
