#include "ui/shortcuts/QtKeyEvents.h"

#include <QKeyEvent>
#include <array>

#include "platform/input/KeyCodeTable.h"

namespace tembrel {

namespace {

struct QtKeysym {
    int key;
    std::uint32_t keysym;
};

// Qt's keys outside Latin-1 and the X keysyms they stand for.
constexpr std::array qtKeysyms = {
    QtKeysym{Qt::Key_Escape, 0xff1b},    QtKeysym{Qt::Key_Tab, 0xff09},      QtKeysym{Qt::Key_Backtab, 0xff09},
    QtKeysym{Qt::Key_Backspace, 0xff08}, QtKeysym{Qt::Key_Return, 0xff0d},   QtKeysym{Qt::Key_Enter, 0xff8d},
    QtKeysym{Qt::Key_Insert, 0xff63},    QtKeysym{Qt::Key_Delete, 0xffff},   QtKeysym{Qt::Key_Home, 0xff50},
    QtKeysym{Qt::Key_End, 0xff57},       QtKeysym{Qt::Key_Left, 0xff51},     QtKeysym{Qt::Key_Up, 0xff52},
    QtKeysym{Qt::Key_Right, 0xff53},     QtKeysym{Qt::Key_Down, 0xff54},     QtKeysym{Qt::Key_PageUp, 0xff55},
    QtKeysym{Qt::Key_PageDown, 0xff56},  QtKeysym{Qt::Key_Help, 0xff6a},
    QtKeysym{Qt::Key_VolumeUp, 0x1008ff13}, QtKeysym{Qt::Key_VolumeDown, 0x1008ff11},
    QtKeysym{Qt::Key_VolumeMute, 0x1008ff12},
};

// What the US layout's shifted symbols are typed with, so shift+1 is the 1 key.
constexpr std::string_view shiftedSymbols = "!@#$%^&*()_+{}|:\"<>?~";
constexpr std::string_view unshiftedSymbols = "1234567890-=[]\\;',./`";

std::optional<std::uint32_t> keysymOfQtKey(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return 0xffbe + static_cast<std::uint32_t>(key - Qt::Key_F1);
    for (const auto& e : qtKeysyms)
        if (e.key == key) return e.keysym;
    // Latin-1 keys are their own keysyms (upper-case letters included).
    if (key >= 0x20 && key <= 0xff) {
        const auto at = shiftedSymbols.find(static_cast<char>(key));
        if (at != std::string_view::npos && key < 0x80) return static_cast<std::uint32_t>(unshiftedSymbols[at]);
        return static_cast<std::uint32_t>(key);
    }
    return std::nullopt;
}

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
