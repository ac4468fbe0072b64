#include "app/shortcuts/QtKeysyms.h"

#include <array>
#include <string_view>

namespace tembrel {

namespace {

struct QtKeysym {
    int key;
    std::uint32_t keysym;
    bool keypad = false;
};

// Qt's keys outside Latin-1 and the X keysyms they stand for. Where two Qt
// keys share a keysym, the first is the one shown.
constexpr std::array qtKeysyms = {
    QtKeysym{Qt::Key_Escape, 0xff1b},    QtKeysym{Qt::Key_Tab, 0xff09},      QtKeysym{Qt::Key_Backtab, 0xff09},
    QtKeysym{Qt::Key_Backspace, 0xff08}, QtKeysym{Qt::Key_Return, 0xff0d},   QtKeysym{Qt::Key_Enter, 0xff8d, true},
    QtKeysym{Qt::Key_Insert, 0xff63},    QtKeysym{Qt::Key_Delete, 0xffff},   QtKeysym{Qt::Key_Home, 0xff50},
    QtKeysym{Qt::Key_End, 0xff57},       QtKeysym{Qt::Key_Left, 0xff51},     QtKeysym{Qt::Key_Up, 0xff52},
    QtKeysym{Qt::Key_Right, 0xff53},     QtKeysym{Qt::Key_Down, 0xff54},     QtKeysym{Qt::Key_PageUp, 0xff55},
    QtKeysym{Qt::Key_PageDown, 0xff56},  QtKeysym{Qt::Key_Help, 0xff6a},
    QtKeysym{Qt::Key_VolumeUp, 0x1008ff13}, QtKeysym{Qt::Key_VolumeDown, 0x1008ff11},
    QtKeysym{Qt::Key_VolumeMute, 0x1008ff12},
};

// The keypad's keysyms that only the way back needs: the recorder reads
// keypad keys from the event's own keysym.
constexpr std::array keypadKeysyms = {
    QtKeysym{Qt::Key_Asterisk, 0xffaa, true}, QtKeysym{Qt::Key_Plus, 0xffab, true},
    QtKeysym{Qt::Key_Minus, 0xffad, true},    QtKeysym{Qt::Key_Period, 0xffae, true},
    QtKeysym{Qt::Key_Slash, 0xffaf, true},    QtKeysym{Qt::Key_Equal, 0xffbd, true},
};
constexpr std::uint32_t keypad0 = 0xffb0;
constexpr std::uint32_t keypad9 = 0xffb9;
constexpr std::uint32_t f1 = 0xffbe;

// What the US layout's shifted symbols are typed with, so shift+1 is the 1 key.
constexpr std::string_view shiftedSymbols = "!@#$%^&*()_+{}|:\"<>?~";
constexpr std::string_view unshiftedSymbols = "1234567890-=[]\\;',./`";

}  // namespace

std::optional<std::uint32_t> keysymOfQtKey(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return f1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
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

std::optional<QKeyCombination> qtKeyOfKeysym(std::uint32_t keysym) {
    auto combination = [](const QtKeysym& e) {
        return QKeyCombination(e.keypad ? Qt::KeypadModifier : Qt::NoModifier, static_cast<Qt::Key>(e.key));
    };
    if (keysym >= f1 && keysym < f1 + 35) return QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + int(keysym - f1)));
    if (keysym >= keypad0 && keysym <= keypad9)
        return QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(Qt::Key_0 + int(keysym - keypad0)));
    for (const auto& e : qtKeysyms)
        if (e.keysym == keysym) return combination(e);
    for (const auto& e : keypadKeysyms)
        if (e.keysym == keysym) return combination(e);
    // Latin-1: Qt names a letter by its upper case.
    if (keysym >= 'a' && keysym <= 'z') return QKeyCombination(static_cast<Qt::Key>(keysym - 'a' + 'A'));
    if (keysym >= 0x20 && keysym <= 0xff) return QKeyCombination(static_cast<Qt::Key>(keysym));
    return std::nullopt;
}

}  // namespace tembrel
