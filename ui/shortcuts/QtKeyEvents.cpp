/*
 * Turns a Qt key press into the recorder's KeyEvent: a virtual key code found through the key's
 * keysym, modifier flags mapped from Qt's modifiers, and the key's unshifted printable character
 * when it has one. isModifierOnlyKey lets callers skip a bare modifier or lock key before any
 * translation. The code lookup tries the native keysym first and falls back to Qt's key, so a
 * press with neither mapping yields no event.
 */
#include "ui/shortcuts/QtKeyEvents.h"

#include <QKeyEvent>

#include "app/shortcuts/QtKeysyms.h"
#include "platform/input/KeyCodeTable.h"

namespace tembrel {

namespace {

// Each Qt modifier sets its own flag on its own, so Shift+Control gives shift|control; Alt maps to
// option and Meta to command.
std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= ModifierFlag::shift;
    if (modifiers & Qt::ControlModifier) flags |= ModifierFlag::control;
    if (modifiers & Qt::AltModifier) flags |= ModifierFlag::option;
    if (modifiers & Qt::MetaModifier) flags |= ModifierFlag::command;
    if (modifiers & Qt::KeypadModifier) flags |= ModifierFlag::numericPad;
    return flags;
}

}  // namespace

bool isModifierOnlyKey(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock: return true;
        default: return false;
    }
}

std::optional<KeyEvent> keyEventFromQt(const QKeyEvent& event) {
    std::optional<std::uint32_t> code;
    // On X the key's keysym comes with the event; elsewhere Qt's key stands in.
    if (const std::uint32_t native = event.nativeVirtualKey(); native != 0) code = virtualKeyCodeForKeysym(native);
    // Reached when there is no native keysym or the table has no code for it; Qt's key then goes
    // through its own keysym mapping.
    if (!code)
        if (const auto keysym = keysymOfQtKey(event.key())) code = virtualKeyCodeForKeysym(*keysym);
    if (!code) return std::nullopt;

    KeyEvent out;
    out.keyCode = *code;
    out.modifierFlags = modifierFlags(event.modifiers());
    // The table's keysym is the key's unshifted one: printable ASCII types itself.
    if (const auto keysym = keysymForVirtualKeyCode(*code); keysym && *keysym >= 0x20 && *keysym < 0x7f)
        out.charactersIgnoringModifiers = std::string(1, static_cast<char>(*keysym));
    return out;
}

}  // namespace tembrel
