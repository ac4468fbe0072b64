/*
 * Tests the two-way table between Carbon-style virtual key codes and X keysyms, and the
 * conversions among Carbon modifier bits, X modifier masks and modifier flags. The key cases cover
 * the default bindings, labelled keys, function and keypad keys and a media key. A second pass
 * over codes 0 to 255 checks that mapping a code to a keysym and back returns the same code. Extra
 * keysyms for other states of a key map to that key's code, and unmapped codes and keysyms give
 * nothing.
 */
#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "platform/input/CarbonModifiers.h"
#include "platform/input/KeyCodeTable.h"
#include "platform/input/KeyEvent.h"

namespace tembrel {
namespace {

TEST(KeyCodeTable, KeysAndKeysymsBothWays) {
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t keysym;
    };
    // The default bindings' keys, the labelled keys and a few by place.
    const Case cases[] = {
        {126, XK_Up},  {125, XK_Down}, {123, XK_Left}, {124, XK_Right}, {46, XK_m},     {35, XK_p},
        {0, XK_a},     {12, XK_q},     {6, XK_z},      {29, XK_0},      {18, XK_1},     {36, XK_Return},
        {49, XK_space}, {51, XK_BackSpace}, {117, XK_Delete}, {53, XK_Escape}, {122, XK_F1}, {120, XK_F2},
        {99, XK_F3},   {118, XK_F4},   {96, XK_F5},    {97, XK_F6},     {98, XK_F7},    {100, XK_F8},
        {101, XK_F9},  {109, XK_F10},  {103, XK_F11},  {111, XK_F12},   {76, XK_KP_Enter}, {82, XK_KP_0},
        {92, XK_KP_9}, {72, XF86XK_AudioRaiseVolume},
    };
    // Each pair must hold in both directions; the code or keysym (in hex) is printed on failure.
    for (const Case& c : cases) {
        EXPECT_EQ(keysymForVirtualKeyCode(c.keyCode), c.keysym) << c.keyCode;
        EXPECT_EQ(virtualKeyCodeForKeysym(c.keysym), c.keyCode) << std::hex << c.keysym;
    }
    // Every mapped code comes back to itself: no keysym is listed twice.
    for (std::uint32_t code = 0; code < 256; ++code)
        if (auto keysym = keysymForVirtualKeyCode(code)) {
            // Only codes that have a keysym are checked; unmapped codes are skipped by the if.
            EXPECT_EQ(virtualKeyCodeForKeysym(*keysym), code) << code;
        }
}

TEST(KeyCodeTable, OtherStatesOfTheSameKey) {
    // Uppercase letters map to the lowercase key's code, and keypad navigation keysyms map to the
    // keypad digit keys: KP_Insert gives 82, the same as KP_0. Modifier keys and keysym 0 map to
    // no code.
    const std::pair<std::uint32_t, std::optional<std::uint32_t>> cases[] = {
        {XK_M, 46},        {XK_Q, 12},       {XK_KP_End, 83}, {XK_KP_Insert, 82}, {XK_KP_Delete, 65},
        {XK_exclam, std::nullopt},  // a shifted symbol: the recorder asks by the unshifted keysym
        {XK_Num_Lock, std::nullopt}, {XK_Control_L, std::nullopt}, {0, std::nullopt},
    };
    for (const auto& [keysym, code] : cases) EXPECT_EQ(virtualKeyCodeForKeysym(keysym), code) << std::hex << keysym;
    // These codes have no keysym, including the largest 32-bit value.
    for (std::uint32_t code : {52u, 93u, 127u, 200u, 0xFFFFFFFFu}) EXPECT_FALSE(keysymForVirtualKeyCode(code)) << code;
}

TEST(KeyCodeTable, Modifiers) {
    struct Case {
        std::uint32_t carbon;
        std::uint32_t x;
        std::uint64_t flags;
    };
    // Each single modifier maps one to one across the three forms; the 0x1B00 case is all four
    // together.
    const Case cases[] = {
        {0, 0, 0},
        {CarbonModifier::control, xControlMask, ModifierFlag::control},
        {CarbonModifier::option, xMod1Mask, ModifierFlag::option},
        {CarbonModifier::shift, xShiftMask, ModifierFlag::shift},
        {CarbonModifier::command, xMod4Mask, ModifierFlag::command},
        {0x1B00, xControlMask | xMod1Mask | xShiftMask | xMod4Mask,
         ModifierFlag::control | ModifierFlag::option | ModifierFlag::shift | ModifierFlag::command},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xModifiersForCarbonModifiers(c.carbon), c.x) << std::hex << c.carbon;
        EXPECT_EQ(carbonModifiersForXModifiers(c.x), c.carbon) << std::hex << c.x;
        EXPECT_EQ(modifierFlagsForXModifiers(c.x), c.flags) << std::hex << c.x;
    }
    // Carbon bits outside the four modifiers are dropped, so these two give no X mask at all.
    EXPECT_EQ(xModifiersForCarbonModifiers(0x0400 | 0x0001), 0u) << "other Carbon bits dropped";
    // Lock, Num Lock (Mod2) and mouse buttons are no shortcut modifiers.
    const std::uint32_t noise = xLockMask | (1u << 4) | (1u << 8) | (1u << 9);
    // Lock, Mod2 and button bits are ignored, so only Control survives as a Carbon modifier.
    EXPECT_EQ(carbonModifiersForXModifiers(noise | xControlMask), CarbonModifier::control);
    // Lock alone still shows as the capsLock flag, although it gives no Carbon modifier.
    EXPECT_EQ(modifierFlagsForXModifiers(noise), ModifierFlag::capsLock);
}

}  // namespace
}  // namespace tembrel
