#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/PreferenceValue.h"

namespace tembrel {

// Standard base64 alphabet with '=' padding (RFC 4648, section 4).
std::string base64Encode(const PreferenceData& bytes);
// Accepts only the canonical padded form; anything else is nullopt.
std::optional<PreferenceData> base64Decode(std::string_view text);

}  // namespace tembrel
