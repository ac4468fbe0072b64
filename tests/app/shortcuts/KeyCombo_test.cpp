/*
 * Pins the shortcut action tables and the key-combo conversions. Raw names round-trip, hot-key ids
 * are the action's position plus one, display text comes from the key code and modifier bits,
 * event flags reduce to a four-bit modifier mask, and key events map to labels. Each test is
 * table-driven and tags a failure with its row.
 */
#include <gtest/gtest.h>

#include "app/shortcuts/KeyCombo.h"
#include "app/shortcuts/ShortcutAction.h"

namespace tembrel {
namespace {

TEST(ShortcutAction, RawValuesAndHotKeyIds) {
    const std::vector<std::string> names = {"appVolumeUp", "appVolumeDown",    "appMute",   "outputVolumeUp",
                                            "outputVolumeDown", "outputMute", "nextPreset"};
    // Ids follow the order of allShortcutActions, starting at 1: appVolumeUp is 1 and nextPreset
    // is 7, so 0 and 8 map to no action.
    for (std::size_t i = 0; i < allShortcutActions.size(); ++i) {
        const ShortcutAction action = allShortcutActions[i];
        EXPECT_EQ(rawValue(action), names[i]);
        EXPECT_EQ(shortcutActionFromRawValue(names[i]), action);
        EXPECT_EQ(hotKeyID(action), i + 1);
        EXPECT_EQ(shortcutActionForHotKeyID(std::uint32_t(i + 1)), action);
    }
    // Parsing is exact: an empty name, a different case, a trailing space and an unknown name all
    // fail.
    for (const char* other : {"", "AppMute", "appmute", "appMute ", "volumeUp"})
        EXPECT_FALSE(shortcutActionFromRawValue(other)) << other;
    for (std::uint32_t id : {0u, 8u, 9u, 0xFFFFFFFFu}) EXPECT_FALSE(shortcutActionForHotKeyID(id)) << id;
}

TEST(KeyCombo, DisplayStringIsThisDesktopsShortcutText) {
    // Named from the key code, in Qt's words; the stored label (the other
    // desktop's glyphs) shows only for a code with no key here.
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        const char* label;
        const char* shown;
    };
    // The rows show 0x1000 as Ctrl, 0x800 as Alt, 0x200 as Shift and 0x100 as Super, listed in
    // that text order as Super, Ctrl, Alt, Shift. For example 0x1A00 = 0x1000|0x800|0x200, which
    // gives "Ctrl+Alt+Shift+Down".
    const Case cases[] = {
        {126, 0x1800, "↑", "Ctrl+Alt+Up"},
        {125, 0x1A00, "↓", "Ctrl+Alt+Shift+Down"},
        {40, 0x1B00, "K", "Super+Ctrl+Alt+Shift+K"},
        {13, 0x100, "W", "Super+W"},
        {96, 0x200, "F5", "Shift+F5"},
        {122, 0, "F1", "F1"},
        {51, 0x1000, "⌫", "Ctrl+Backspace"},
        {36, 0x800, "↩", "Alt+Return"},
        {49, 0x200, "Space", "Shift+Space"},
        {18, 0x1200, "1", "Ctrl+Shift+1"},
        {83, 0x1000, "1", "Ctrl+Num+1"},
        {33, 0x1000, "[", "Ctrl+["},
        {72, 0x800, "?", "Alt+Volume Up"},
        {7, 0x0400 | 0x0001 | 0x10000, "X", "X"},  // other bits ignored
        {999, 0x1000, "K", "Ctrl+K"},              // no such key: the label
        {999, 0xFFFFFFFF, "", "Super+Ctrl+Alt+Shift"},
    };
    // The last two rows use a code with no key. The first shows the stored label "K" after the
    // modifiers. The second, with every bit set and an empty label, shows only the modifier names
    // with no trailing plus.
    for (const Case& c : cases)
        EXPECT_EQ((KeyCombo{c.keyCode, c.modifiers, c.label}.displayString()), c.shown) << c.keyCode;
}

TEST(KeyCombo, CarbonModifiersFromFlags) {
    struct Case {
        std::uint64_t flags;
        std::uint32_t mask;
    };
    // Only control, option, shift and command contribute: 0x1000, 0x800, 0x200 and 0x100. Caps
    // lock, function and numeric pad drop out, so a word with every bit set still yields 0x1B00.
    const Case cases[] = {
        {0, 0},
        {ModifierFlag::control, 0x1000},
        {ModifierFlag::option, 0x800},
        {ModifierFlag::shift, 0x200},
        {ModifierFlag::command, 0x100},
        {ModifierFlag::control | ModifierFlag::option | ModifierFlag::shift | ModifierFlag::command, 0x1B00},
        {ModifierFlag::capsLock | ModifierFlag::function | ModifierFlag::numericPad, 0},
        {ModifierFlag::capsLock | ModifierFlag::option, 0x800},
        {0xFFFFFFFFFFFFFFFFull, 0x1B00},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCombo::carbonModifiersFromFlags(c.flags), c.mask) << std::hex << c.flags;
}

TEST(KeyCombo, KeyLabelForEvent) {
    struct Case {
        const char* name;
        std::uint32_t keyCode;
        std::uint64_t modifierFlags;
        const char* characters;  // nullptr: the key types none
        const char* label;
    };
    // Return, space, delete, F1–F12 and the arrows get fixed labels by key code. Other characters
    // are upper-cased in full, so ß becomes SS, while digits and unlisted codes pass through
    // unchanged. A key with no characters gives "?", but an empty string stays empty.
    const Case cases[] = {
        {"return", 36, 0, "\r", "↩"},
        {"space", 49, 0, " ", "Space"},
        {"delete", 51, 0, "\x7f", "⌫"},
        {"F1", 122, 0, nullptr, "F1"},
        {"F2", 120, 0, nullptr, "F2"},
        {"F3", 99, 0, nullptr, "F3"},
        {"F4", 118, 0, nullptr, "F4"},
        {"F5 with shift", 96, ModifierFlag::shift, nullptr, "F5"},
        {"F6", 97, 0, nullptr, "F6"},
        {"F7", 98, 0, nullptr, "F7"},
        {"F8", 100, 0, nullptr, "F8"},
        {"F9", 101, 0, nullptr, "F9"},
        {"F10", 109, 0, nullptr, "F10"},
        {"F11", 103, 0, nullptr, "F11"},
        {"F12", 111, 0, nullptr, "F12"},
        {"left", 123, 0, nullptr, "←"},
        {"right", 124, 0, nullptr, "→"},
        {"down", 125, 0, nullptr, "↓"},
        {"up", 126, 0, nullptr, "↑"},
        {"q with shift", 12, ModifierFlag::shift, "q", "Q"},
        {"keypad enter", 76, ModifierFlag::numericPad, "\x03", "\x03"},
        {"a letter with an accent", 0, 0, "é", "É"},
        {"sharp s upper-cases in full", 0, 0, "ß", "SS"},
        {"a digit", 18, ModifierFlag::shift, "1", "1"},
        {"no characters", 200, 0, nullptr, "?"},
        {"empty characters", 200, 0, "", ""},
        {"F13 is not in the table", 105, 0, "\xef\x9c\x90", "\xef\x9c\x90"},
    };
    for (const Case& c : cases) {
        // charactersIgnoringModifiers starts unset and is filled only for rows that have
        // characters, so nullptr and an empty string remain distinct cases.
        KeyEvent event{c.keyCode, c.modifierFlags, std::nullopt};
        if (c.characters) event.charactersIgnoringModifiers = c.characters;
        EXPECT_EQ(KeyCombo::keyLabelForEvent(event), c.label) << c.name;
    }
}

// All three fields take part, and the label comparison is case sensitive: "M" differs from "m".
TEST(KeyCombo, EqualWhenAllThreeFieldsAre) {
    const KeyCombo base{46, 0x1800, "M"};
    EXPECT_EQ(base, (KeyCombo{46, 0x1800, "M"}));
    EXPECT_NE(base, (KeyCombo{45, 0x1800, "M"}));
    EXPECT_NE(base, (KeyCombo{46, 0x1A00, "M"}));
    EXPECT_NE(base, (KeyCombo{46, 0x1800, "m"}));
}

}  // namespace
}  // namespace tembrel
