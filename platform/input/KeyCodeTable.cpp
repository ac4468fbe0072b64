#include "platform/input/KeyCodeTable.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>

#include "platform/input/CarbonModifiers.h"
#include "platform/input/KeyEvent.h"

namespace tembrel {

namespace {

struct KeyEntry {
    std::uint32_t keyCode;
    std::uint32_t keysym;
};

// Virtual key codes by place on the keyboard, each with the keysym that
// key types unshifted on a US layout.
constexpr std::array keyTable = {
    KeyEntry{0, XK_a},    KeyEntry{1, XK_s},    KeyEntry{2, XK_d},    KeyEntry{3, XK_f},
    KeyEntry{4, XK_h},    KeyEntry{5, XK_g},    KeyEntry{6, XK_z},    KeyEntry{7, XK_x},
    KeyEntry{8, XK_c},    KeyEntry{9, XK_v},    KeyEntry{10, XK_less}, KeyEntry{11, XK_b},
    KeyEntry{12, XK_q},   KeyEntry{13, XK_w},   KeyEntry{14, XK_e},   KeyEntry{15, XK_r},
    KeyEntry{16, XK_y},   KeyEntry{17, XK_t},   KeyEntry{18, XK_1},   KeyEntry{19, XK_2},
    KeyEntry{20, XK_3},   KeyEntry{21, XK_4},   KeyEntry{22, XK_6},   KeyEntry{23, XK_5},
    KeyEntry{24, XK_equal}, KeyEntry{25, XK_9}, KeyEntry{26, XK_7},   KeyEntry{27, XK_minus},
    KeyEntry{28, XK_8},   KeyEntry{29, XK_0},   KeyEntry{30, XK_bracketright}, KeyEntry{31, XK_o},
    KeyEntry{32, XK_u},   KeyEntry{33, XK_bracketleft}, KeyEntry{34, XK_i}, KeyEntry{35, XK_p},
    KeyEntry{36, XK_Return}, KeyEntry{37, XK_l}, KeyEntry{38, XK_j}, KeyEntry{39, XK_apostrophe},
    KeyEntry{40, XK_k},   KeyEntry{41, XK_semicolon}, KeyEntry{42, XK_backslash}, KeyEntry{43, XK_comma},
    KeyEntry{44, XK_slash}, KeyEntry{45, XK_n}, KeyEntry{46, XK_m},   KeyEntry{47, XK_period},
    KeyEntry{48, XK_Tab}, KeyEntry{49, XK_space}, KeyEntry{50, XK_grave}, KeyEntry{51, XK_BackSpace},
    KeyEntry{53, XK_Escape}, KeyEntry{64, XK_F17}, KeyEntry{65, XK_KP_Decimal}, KeyEntry{67, XK_KP_Multiply},
    KeyEntry{69, XK_KP_Add}, KeyEntry{72, XF86XK_AudioRaiseVolume}, KeyEntry{73, XF86XK_AudioLowerVolume},
    KeyEntry{74, XF86XK_AudioMute}, KeyEntry{75, XK_KP_Divide}, KeyEntry{76, XK_KP_Enter},
    KeyEntry{78, XK_KP_Subtract}, KeyEntry{79, XK_F18}, KeyEntry{80, XK_F19}, KeyEntry{81, XK_KP_Equal},
    KeyEntry{82, XK_KP_0}, KeyEntry{83, XK_KP_1}, KeyEntry{84, XK_KP_2}, KeyEntry{85, XK_KP_3},
    KeyEntry{86, XK_KP_4}, KeyEntry{87, XK_KP_5}, KeyEntry{88, XK_KP_6}, KeyEntry{89, XK_KP_7},
    KeyEntry{90, XK_F20}, KeyEntry{91, XK_KP_8}, KeyEntry{92, XK_KP_9}, KeyEntry{96, XK_F5},
    KeyEntry{97, XK_F6},  KeyEntry{98, XK_F7},  KeyEntry{99, XK_F3},  KeyEntry{100, XK_F8},
    KeyEntry{101, XK_F9}, KeyEntry{103, XK_F11}, KeyEntry{105, XK_F13}, KeyEntry{106, XK_F16},
    KeyEntry{107, XK_F14}, KeyEntry{109, XK_F10}, KeyEntry{111, XK_F12}, KeyEntry{113, XK_F15},
    // A PC keyboard has Insert where the help key sits.
    KeyEntry{114, XK_Insert}, KeyEntry{115, XK_Home}, KeyEntry{116, XK_Prior}, KeyEntry{117, XK_Delete},
    KeyEntry{118, XK_F4}, KeyEntry{119, XK_End}, KeyEntry{120, XK_F2}, KeyEntry{121, XK_Next},
    KeyEntry{122, XK_F1}, KeyEntry{123, XK_Left}, KeyEntry{124, XK_Right}, KeyEntry{125, XK_Down},
    KeyEntry{126, XK_Up},
};

// Keysyms the same keys type in another state: keypad keys with num lock off.
constexpr std::array alternateKeysyms = {
    KeyEntry{65, XK_KP_Delete}, KeyEntry{76, XK_ISO_Enter}, KeyEntry{82, XK_KP_Insert},
    KeyEntry{83, XK_KP_End},    KeyEntry{84, XK_KP_Down},   KeyEntry{85, XK_KP_Next},
    KeyEntry{86, XK_KP_Left},   KeyEntry{87, XK_KP_Begin},  KeyEntry{88, XK_KP_Right},
    KeyEntry{89, XK_KP_Home},   KeyEntry{91, XK_KP_Up},     KeyEntry{92, XK_KP_Prior},
    KeyEntry{114, XK_Help},
};

struct ModifierEntry {
    std::uint32_t carbon;
    std::uint32_t x;
    std::uint64_t flag;
};

constexpr std::array modifierTable = {
    ModifierEntry{CarbonModifier::control, xControlMask, ModifierFlag::control},
    ModifierEntry{CarbonModifier::option, xMod1Mask, ModifierFlag::option},
    ModifierEntry{CarbonModifier::shift, xShiftMask, ModifierFlag::shift},
    ModifierEntry{CarbonModifier::command, xMod4Mask, ModifierFlag::command},
};

}  // namespace

std::optional<std::uint32_t> keysymForVirtualKeyCode(std::uint32_t keyCode) {
    for (const auto& e : keyTable)
        if (e.keyCode == keyCode) return e.keysym;
    return std::nullopt;
}

std::optional<std::uint32_t> virtualKeyCodeForKeysym(std::uint32_t keysym) {
    // Shifted letters name the same key.
    if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
    for (const auto& e : keyTable)
        if (e.keysym == keysym) return e.keyCode;
    for (const auto& e : alternateKeysyms)
        if (e.keysym == keysym) return e.keyCode;
    return std::nullopt;
}

std::uint32_t xModifiersForCarbonModifiers(std::uint32_t carbonModifiers) {
    std::uint32_t x = 0;
    for (const auto& m : modifierTable)
        if (carbonModifiers & m.carbon) x |= m.x;
    return x;
}

std::uint32_t carbonModifiersForXModifiers(std::uint32_t xState) {
    std::uint32_t carbon = 0;
    for (const auto& m : modifierTable)
        if (xState & m.x) carbon |= m.carbon;
    return carbon;
}

std::uint64_t modifierFlagsForXModifiers(std::uint32_t xState) {
    std::uint64_t flags = 0;
    for (const auto& m : modifierTable)
        if (xState & m.x) flags |= m.flag;
    if (xState & xLockMask) flags |= ModifierFlag::capsLock;
    return flags;
}

}  // namespace tembrel
