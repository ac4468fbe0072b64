#pragma once

#include <optional>
#include <string>

namespace tembrel {

// The three band gains of an application's tone control, in dB.
struct AppEQ {
    float bass = 0;
    float treble = 0;
    float voice = 0;

    bool operator==(const AppEQ&) const = default;
    bool isFlat() const { return bass == 0 && treble == 0 && voice == 0; }
};

// The stored settings of one application.
struct AppAudioPref {
    float volume = 1.0f;
    bool isMuted = false;
    std::optional<std::string> outputDeviceUID;
    AppEQ eq;

    bool operator==(const AppAudioPref&) const = default;
    bool isDefault() const { return *this == AppAudioPref{}; }
};

}  // namespace tembrel
