#pragma once

#include <optional>

#include "platform/input/KeyEvent.h"

class QKeyEvent;

namespace tembrel {

// Shift, Control, Alt, Meta, Super, AltGr and the lock keys: pressed alone
// they are part of a combination still being held, not a key of their own.
bool isModifierOnlyKey(const QKeyEvent& event);

// The recorder's view of a Qt key press: the virtual key code of the key's
// place (from the X keysym when the platform gives one, else from Qt's key),
// the modifier flags, and what the key types without modifiers. None for a
// key that has no virtual key code.
std::optional<KeyEvent> keyEventFromQt(const QKeyEvent& event);

}  // namespace tembrel
