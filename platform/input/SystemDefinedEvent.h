#pragma once

#include <cstdint>

namespace tembrel {

// A system-defined key event as the media-key monitor reads it: a subtype and
// a first data word laid out as key code in bits 16–31, key state in bits
// 8–15 and the repeat flag in bit 0. Back ends translate their own key events
// into this form.
struct SystemDefinedEvent {
    std::int16_t subtype = 0;
    std::int64_t data1 = 0;

    bool operator==(const SystemDefinedEvent&) const = default;
};

// The subtype of the auxiliary control buttons (volume and mute keys).
inline constexpr std::int16_t auxControlButtonsSubtype = 8;
inline constexpr std::uint32_t auxKeyDownState = 0x0A;
inline constexpr std::uint32_t auxKeyUpState = 0x0B;

// The auxiliary key codes a back end reports.
inline constexpr std::uint32_t auxKeySoundUp = 0;
inline constexpr std::uint32_t auxKeySoundDown = 1;
inline constexpr std::uint32_t auxKeyMute = 7;

constexpr SystemDefinedEvent auxControlButtonEvent(std::uint32_t keyCode, std::uint32_t keyState, bool repeat) {
    const std::uint32_t word = ((keyCode & 0xFFFFu) << 16) | ((keyState & 0xFFu) << 8) | (repeat ? 1u : 0u);
    return {auxControlButtonsSubtype, static_cast<std::int64_t>(word)};
}

}  // namespace tembrel
