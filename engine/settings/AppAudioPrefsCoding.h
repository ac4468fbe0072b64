#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/AppAudioPref.h"
#include "platform/prefs/JsonCoding.h"

namespace tembrel {

// The bounds stored values are brought into before use.
inline constexpr float kMinAppVolume = 0.0f;
inline constexpr float kMaxAppVolume = 2.0f;
inline constexpr float kMaxShelfGainDB = 12.0f;  // bass and treble: −12…+12 dB
inline constexpr float kMaxVoiceGainDB = 9.0f;   // voice: 0…+9 dB

// A volume made safe: not finite -> 1.0, else limited to 0…2.
float sanitizedAppVolume(float volume);
// Gains made safe: not finite -> 0, else limited to the tone control's ranges.
AppEQ sanitizedEQ(const AppEQ& eq);

// An entry that cannot be encoded (an id that is not UTF-8, a number that is
// not finite) is left out and its id added to `leftOut`; the others are kept.
JsonDocument encodeAppPrefs(const std::map<std::string, AppAudioPref>& prefs,
                            std::vector<std::string>* leftOut = nullptr);
// Tolerant: every member optional, a member of the wrong type or an entry that
// is not an object reads as its default or is skipped. nullopt only when the
// top level is not an object.
std::optional<std::map<std::string, AppAudioPref>> decodeAppPrefs(const JsonDocument& document);

}  // namespace tembrel
