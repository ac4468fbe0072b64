#pragma once

#include <cstdint>
#include <optional>

namespace tembrel {

// The stored virtual key codes and modifier masks against the X keyboard.
// A virtual key code names a key by its place on the keyboard; on X it is
// found through the keysym that key types without modifiers.

// The keysym for a virtual key code; nullopt for a code with no X key.
std::optional<std::uint32_t> keysymForVirtualKeyCode(std::uint32_t keyCode);
// Back, for the recorder: letters in either case, and the keypad's keys with
// num lock on or off, give the key's code.
std::optional<std::uint32_t> virtualKeyCodeForKeysym(std::uint32_t keysym);

// X modifier masks with the usual modifier map: control = Control,
// option = Mod1 (Alt), shift = Shift, command = Mod4 (Super).
inline constexpr std::uint32_t xShiftMask = 1u << 0;
inline constexpr std::uint32_t xLockMask = 1u << 1;
inline constexpr std::uint32_t xControlMask = 1u << 2;
inline constexpr std::uint32_t xMod1Mask = 1u << 3;
inline constexpr std::uint32_t xMod4Mask = 1u << 6;

// Carbon mask -> X mask; other Carbon bits are dropped.
std::uint32_t xModifiersForCarbonModifiers(std::uint32_t carbonModifiers);
// X key state -> Carbon mask (Lock, NumLock and buttons ignored).
std::uint32_t carbonModifiersForXModifiers(std::uint32_t xState);
// X key state -> the recorder's ModifierFlag bits (caps lock included).
std::uint64_t modifierFlagsForXModifiers(std::uint32_t xState);

}  // namespace tembrel
