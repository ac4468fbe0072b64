#pragma once

#include <optional>
#include <string>

#include "app/shortcuts/KeyCombo.h"
#include "app/shortcuts/ShortcutAction.h"
#include "platform/input/KeyEvent.h"

namespace tembrel {

// What a key pressed while recording does.
enum class RecordedKey {
    clear,   // Delete or Forward Delete: the action loses its binding
    cancel,  // Escape: the binding stays
    refuse,  // a beep; the recording goes on
    bind,    // the combination becomes the action's binding
};

struct RecorderDecision {
    RecordedKey kind = RecordedKey::refuse;
    std::optional<KeyCombo> combo;  // for bind
    bool operator==(const RecorderDecision&) const = default;
};

// The recorder's rule for one key-down. F1 to F12 may be bound alone; any
// other key needs control, option or command, or shift on a key that types
// no character (shift alone on a character key would take a capital letter
// away from every program).
RecorderDecision decideRecordedKey(const KeyEvent& event);

bool isFunctionKey(std::uint32_t keyCode);

// The row titles.
std::string shortcutTitle(ShortcutAction action);

// The footer's hint, naming the cancel and clear keys as the rows name keys.
std::string shortcutsHint();

}  // namespace tembrel
