/*
 * Turns a pressed key into what a binding stores, and a stored binding back into text for the
 * user. keyLabelForEvent takes a fixed symbol or name from a code table, or else the key's
 * unmodified characters upper-cased. carbonModifiersFromFlags reduces event flags to the Carbon
 * mask. displayString reads that mask and the key code back: it names the key through
 * keysymForVirtualKeyCode and qtKeyOfKeysym, and uses the stored label only when no Qt key is
 * found.
 */
#include "app/shortcuts/KeyCombo.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QStringList>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>

#include "app/shortcuts/QtKeysyms.h"
#include "platform/input/CarbonModifiers.h"
#include "platform/input/KeyCodeTable.h"
#include "platform/core/Strings.h"

namespace tembrel {

namespace {

// One virtual key code with its fixed text; keyLabels is searched in order and the first matching
// code wins.
struct Label {
    std::uint32_t keyCode;
    const char* text;
};

constexpr std::array keyLabels = {
    Label{36, "↩"},   Label{49, "Space"}, Label{51, "⌫"},   Label{122, "F1"}, Label{120, "F2"},
    Label{99, "F3"},  Label{118, "F4"},   Label{96, "F5"},  Label{97, "F6"},  Label{98, "F7"},
    Label{100, "F8"}, Label{101, "F9"},   Label{109, "F10"}, Label{103, "F11"}, Label{111, "F12"},
    Label{123, "←"},  Label{124, "→"},    Label{125, "↓"},  Label{126, "↑"},
};

// The text goes through makeValidUtf8 before ICU reads it as UTF-8.
std::string upperCased(const std::string& text) {
    // Full, locale-independent upper-casing ("ß" gives "SS").
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(makeValidUtf8(text));
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

std::string KeyCombo::displayString() const {
    // Written the way this desktop writes shortcuts: Qt's own words for the
    // modifiers and the key, joined by "+", with the Super key by its name.
    // The key is named from its code; the stored label stands in for a code
    // with no key here.
    QStringList parts;
    // Command is written as "Super" and comes before every other modifier.
    if (carbonModifiers & CarbonModifier::command) parts << QStringLiteral("Super");
    if (carbonModifiers & CarbonModifier::control) parts << QCoreApplication::translate("QShortcut", "Ctrl");
    if (carbonModifiers & CarbonModifier::option) parts << QCoreApplication::translate("QShortcut", "Alt");
    if (carbonModifiers & CarbonModifier::shift) parts << QCoreApplication::translate("QShortcut", "Shift");
    std::optional<QKeyCombination> key;
    // Either step can find nothing (no keysym for the code, or a keysym outside qtKeyOfKeysym's
    // ranges); key then stays empty and the stored label is used.
    if (const auto keysym = keysymForVirtualKeyCode(keyCode)) key = qtKeyOfKeysym(*keysym);
    const QString name = key ? QKeySequence(*key).toString(QKeySequence::NativeText)
                             : QString::fromStdString(makeValidUtf8(keyLabel));
    // An empty name adds no part, so "Ctrl+Alt" never ends in a stray "+".
    if (!name.isEmpty()) parts << name;
    return parts.join(QLatin1Char('+')).toStdString();
}

// Only the four named flags carry over; any other bit in modifierFlags is dropped.
std::uint32_t KeyCombo::carbonModifiersFromFlags(std::uint64_t modifierFlags) {
    std::uint32_t mask = 0;
    if (modifierFlags & ModifierFlag::control) mask |= CarbonModifier::control;
    if (modifierFlags & ModifierFlag::option) mask |= CarbonModifier::option;
    if (modifierFlags & ModifierFlag::shift) mask |= CarbonModifier::shift;
    if (modifierFlags & ModifierFlag::command) mask |= CarbonModifier::command;
    return mask;
}

// The table is checked before the characters, so return, space, delete, F keys and arrows get
// readable text instead of the characters they type.
std::string KeyCombo::keyLabelForEvent(const KeyEvent& event) {
    for (const auto& label : keyLabels)
        if (label.keyCode == event.keyCode) return label.text;
    if (!event.charactersIgnoringModifiers) return "?";
    return upperCased(*event.charactersIgnoringModifiers);
}

}  // namespace tembrel
