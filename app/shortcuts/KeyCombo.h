#pragma once

#include <cstdint>
#include <string>

#include "platform/input/KeyEvent.h"

namespace tembrel {

// One key combination: a virtual key code, a Carbon modifier mask and the
// text shown for the key. Equal when all three fields are.
struct KeyCombo {
    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;
    std::string keyLabel;

    bool operator==(const KeyCombo&) const = default;

    // The combination as this desktop writes it: "Ctrl+Alt+Shift+Up",
    // "Super+W" (modifiers in that order, then the key's name).
    std::string displayString() const;

    // Event modifier flags -> Carbon mask (control, option, shift, command;
    // any other flag ignored).
    static std::uint32_t carbonModifiersFromFlags(std::uint64_t modifierFlags);
    // The label a recorded key gets: a symbol or name for return, space,
    // delete, F1-F12 and the arrows; otherwise the key's characters without
    // modifiers, upper-cased; "?" when it types none.
    static std::string keyLabelForEvent(const KeyEvent& event);
};

}  // namespace tembrel
