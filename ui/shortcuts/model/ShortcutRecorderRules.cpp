/*
 * Holds the stateless rules of shortcut recording: what a key-down does, the row titles and the
 * footer hint. decideRecordedKey checks the clear keys first, then the cancel key, then the
 * modifier requirement that function keys skip. Anything still left becomes a combo with the
 * event's key label. Because nothing is stored, the model can call it on every press.
 */
#include "ui/shortcuts/model/ShortcutRecorderRules.h"

#include <array>

#include "platform/input/CarbonModifiers.h"

namespace tembrel {

namespace {
constexpr std::uint32_t deleteKey = 51;
constexpr std::uint32_t forwardDeleteKey = 117;
constexpr std::uint32_t escapeKey = 53;
// F1 … F12.
constexpr std::array<std::uint32_t, 12> functionKeys = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

// Only the first byte is checked, so a multi-byte UTF-8 character, whose lead byte is 0x80 or
// above, counts as typing one.
bool typesCharacter(const KeyEvent& event) {
    const auto& text = event.charactersIgnoringModifiers;
    if (!text || text->empty()) return false;
    const auto first = static_cast<unsigned char>(text->front());
    return first >= 0x20 && first != 0x7f;
}
}  // namespace

bool isFunctionKey(std::uint32_t keyCode) {
    for (std::uint32_t f : functionKeys)
        if (f == keyCode) return true;
    return false;
}

RecorderDecision decideRecordedKey(const KeyEvent& event) {
    // Delete and Forward Delete clear even with modifiers held, because key codes are tested
    // before modifiers.
    if (event.keyCode == deleteKey || event.keyCode == forwardDeleteKey) return {RecordedKey::clear, std::nullopt};
    if (event.keyCode == escapeKey) return {RecordedKey::cancel, std::nullopt};
    const std::uint32_t modifiers = KeyCombo::carbonModifiersFromFlags(event.modifierFlags);
    if (!isFunctionKey(event.keyCode)) {
        // For example, a bare letter is refused, and so is Shift+letter; Shift+an arrow key, whose
        // event carries no printable character, passes on to bind.
        if (modifiers == 0) return {RecordedKey::refuse, std::nullopt};
        if (modifiers == CarbonModifier::shift && typesCharacter(event)) return {RecordedKey::refuse, std::nullopt};
    }
    // Function keys reach here with any modifiers or none, so F5 alone binds with a modifier mask
    // of 0.
    return {RecordedKey::bind, KeyCombo{event.keyCode, modifiers, KeyCombo::keyLabelForEvent(event)}};
}

std::string shortcutTitle(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::appVolumeUp: return "Front app volume up";
        case ShortcutAction::appVolumeDown: return "Front app volume down";
        case ShortcutAction::appMute: return "Mute / unmute front app";
        case ShortcutAction::outputVolumeUp: return "Output volume up";
        case ShortcutAction::outputVolumeDown: return "Output volume down";
        case ShortcutAction::outputMute: return "Mute / unmute output";
        case ShortcutAction::nextPreset: return "Switch to next preset";
    }
    // Reached only for a value outside the listed cases; that row then gets an empty title.
    return {};
}

std::string shortcutsHint() {
    // Built from combos with no modifiers, so the keys are named the same way the rows name their
    // bindings.
    return "Click a shortcut, then press new keys. " + KeyCombo{escapeKey, 0, {}}.displayString() + " cancels, " +
           KeyCombo{deleteKey, 0, {}}.displayString() + " clears.";
}

}  // namespace tembrel
