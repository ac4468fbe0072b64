#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tembrel {

// Modifier flags of a key event, as the recorder hands them over.
namespace ModifierFlag {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t function = 0x800000;
}  // namespace ModifierFlag

// A key-down event as the shortcut recorder sees it.
struct KeyEvent {
    std::uint32_t keyCode = 0;        // virtual key code (KeyCodeTable.h)
    std::uint64_t modifierFlags = 0;  // ModifierFlag bits
    // The text the key types without modifiers; nullopt when it types none.
    std::optional<std::string> charactersIgnoringModifiers;
};

}  // namespace tembrel
