/*
 * Tests the recorder's key rules and the view model that runs a recording, without any widget.
 * decideRecordedKey is checked as a pure function that maps a key event to cancel, clear, refuse,
 * or bind with a combo and its label. The view model is built on FakeMonitors, which supplies its
 * key monitor factory and lets the test feed key events straight into whichever handler the model
 * installed. It also uses a HotKeyManager on a SimulatedHotKeyService, whose registration count
 * shows when hot keys are suspended. Editor bundles these like the GUI rig, and also reads back
 * the stored preferences, so tests can tell what was saved apart from what was registered.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/input/CarbonModifiers.h"
#include "platform/input/SimulatedHotKeyService.h"
#include "ui/shortcuts/model/ShortcutsViewModel.h"

namespace tembrel {
namespace {

using A = ShortcutAction;
namespace M = ModifierFlag;

// The characters field stays nullopt unless chars is given, as it is for the arrow and
// function-key cases in the table.
KeyEvent key(std::uint32_t code, std::uint64_t flags, const char* chars = nullptr) {
    KeyEvent e{code, flags, std::nullopt};
    if (chars) e.charactersIgnoringModifiers = chars;
    return e;
}

constexpr std::uint32_t keyA = 0, keyK = 40, keyW = 13, keyF5 = 96, keyUp = 126, keyReturn = 36, keySpace = 49;

// Escape and both delete keys act whatever the modifiers. A key that types a character needs a
// modifier other than Shift or Caps Lock. An arrow binds with Shift alone. A key carrying the
// function flag binds even with no modifier, and that flag does not appear in the stored combo (F5
// alone gives modifiers 0). The ModifierFlag bits become CarbonModifier bits, letters are labelled
// in upper case, and arrows and Return get symbols.
TEST(ShortcutRecorderRules, WhatEachKeyDoes) {
    const std::uint32_t ctrlOpt = CarbonModifier::control | CarbonModifier::option;
    const struct {
        const char* name;
        KeyEvent event;
        RecorderDecision expected;
    } cases[] = {
        {"Escape", key(53, 0), {RecordedKey::cancel, std::nullopt}},
        {"Escape with control", key(53, M::control), {RecordedKey::cancel, std::nullopt}},
        {"Delete", key(51, 0), {RecordedKey::clear, std::nullopt}},
        {"Forward Delete with command", key(117, M::command), {RecordedKey::clear, std::nullopt}},
        {"unmodified letter", key(keyA, 0, "a"), {RecordedKey::refuse, std::nullopt}},
        {"caps lock alone is no modifier", key(keyA, M::capsLock, "a"), {RecordedKey::refuse, std::nullopt}},
        {"shift A", key(keyA, M::shift, "a"), {RecordedKey::refuse, std::nullopt}},
        {"shift space", key(keySpace, M::shift, " "), {RecordedKey::refuse, std::nullopt}},
        {"unmodified arrow", key(keyUp, 0), {RecordedKey::refuse, std::nullopt}},
        {"shift arrow types nothing", key(keyUp, M::shift), {RecordedKey::bind, KeyCombo{keyUp, CarbonModifier::shift, "↑"}}},
        {"control option K", key(keyK, M::control | M::option, "k"), {RecordedKey::bind, KeyCombo{keyK, ctrlOpt, "K"}}},
        {"shift command A", key(keyA, M::shift | M::command, "a"),
         {RecordedKey::bind, KeyCombo{keyA, CarbonModifier::shift | CarbonModifier::command, "A"}}},
        {"F5 alone", key(keyF5, M::function), {RecordedKey::bind, KeyCombo{keyF5, 0, "F5"}}},
        {"shift F5", key(keyF5, M::shift | M::function), {RecordedKey::bind, KeyCombo{keyF5, CarbonModifier::shift, "F5"}}},
        {"control Return", key(keyReturn, M::control, "\r"), {RecordedKey::bind, KeyCombo{keyReturn, CarbonModifier::control, "↩"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(decideRecordedKey(c.event), c.expected) << c.name;
}

// A key monitor that the test drives: it records installs and removals and
// hands key presses to the installed handler.
struct FakeMonitors {
    // The monitor installs its handler when it is made and clears it when it is destroyed. The
    // model holds a monitor exactly while it records, so installed and removed count the
    // recordings started and ended.
    struct Monitor final : KeyMonitor {
        Monitor(FakeMonitors& monitors, std::function<void(const KeyEvent&)> handler) : owner(monitors) {
            owner.handler = std::move(handler);
            ++owner.installed;
        }
        ~Monitor() override {
            owner.handler = nullptr;
            ++owner.removed;
        }
        FakeMonitors& owner;
    };
    std::function<void(const KeyEvent&)> handler;
    int installed = 0;
    int removed = 0;

    KeyMonitorFactory factory() {
        return [this](std::function<void(const KeyEvent&)> h) { return std::make_unique<Monitor>(*this, std::move(h)); };
    }
    // The handler is copied before it is called. A handler that ends the recording destroys the
    // Monitor, which sets handler to null while the call is still running.
    void press(const KeyEvent& e) {
        // This fatal assertion returns only from press, not from the calling test; the failure is
        // still recorded.
        ASSERT_TRUE(handler) << "no monitor installed";
        auto h = handler;
        h(e);
    }
};

struct Editor {
    Preferences defaults;
    std::shared_ptr<SimulatedHotKeyService> service = std::make_shared<SimulatedHotKeyService>();
    HotKeyManager hotKeys{defaults, service};
    AppSettings settings{defaults};
    FakeMonitors monitors;
    int beeps = 0;
    // Members are initialised in declaration order, so monitors and beeps already exist when the
    // model takes the factory and the beep callback.
    ShortcutsViewModel model{hotKeys, settings, monitors.factory(), [this] { ++beeps; }};

    // The setting and the manager are switched together, so the model's rows and the service's
    // registrations agree from the start.
    explicit Editor(bool enabled = true) {
        settings.setShortcutsEnabled(enabled);
        hotKeys.setEnabled(enabled);
    }
    std::size_t registered() const { return service->registrations().size(); }
    // Looks for the action's raw value as a substring of the bytes stored under
    // HotKeyManager::key, and gives false when nothing is stored. A cleared action drops out of
    // the stored data while the others remain.
    bool storedHas(ShortcutAction a) {
        auto stored = defaults.dataValue(HotKeyManager::key);
        if (!stored) return false;
        return std::string(stored->begin(), stored->end()).find(rawValue(a)) != std::string::npos;
    }
};

TEST(ShortcutsViewModel, EscapeKeepsTheBindingAndRegistersAgain) {
    Editor ed;
    const std::string before = ed.model.comboLabel(A::appMute);
    ed.model.toggleRecording(A::appMute);
    EXPECT_EQ(ed.model.comboLabel(A::appMute), "Press keys…");
    EXPECT_EQ(ed.registered(), 0u) << "no hot key while recording";
    EXPECT_TRUE(ed.model.hasKeyMonitor());
    // Key code 53 is the Escape case of the rules table: the recording and its monitor end, and
    // the old binding is registered again.
    ed.monitors.press(key(53, 0));
    EXPECT_EQ(ed.model.recording().value(), std::nullopt);
    EXPECT_FALSE(ed.model.hasKeyMonitor());
    EXPECT_EQ(ed.monitors.removed, 1);
    EXPECT_EQ(ed.model.comboLabel(A::appMute), before);
    EXPECT_EQ(ed.registered(), 7u);
}

TEST(ShortcutsViewModel, DeleteAndForwardDeleteClear) {
    // These are the Delete and Forward Delete codes from the rules table; each clears only the
    // recording row, in storage and in registration.
    for (std::uint32_t code : {51u, 117u}) {
        Editor ed;
        ed.model.toggleRecording(A::nextPreset);
        ed.monitors.press(key(code, 0));
        EXPECT_EQ(ed.model.comboLabel(A::nextPreset), "None") << code;
        EXPECT_FALSE(ed.storedHas(A::nextPreset)) << code;
        EXPECT_TRUE(ed.storedHas(A::appMute)) << code;
        EXPECT_EQ(ed.registered(), 6u) << code;
        EXPECT_EQ(ed.model.recording().value(), std::nullopt);
    }
}

TEST(ShortcutsViewModel, RefusedKeysBeepAndRecordingGoesOn) {
    Editor ed;
    ed.model.toggleRecording(A::appVolumeUp);
    // An unmodified letter and Shift plus a letter are refused. Each one beeps and leaves the
    // recording open, so no hot key is registered yet.
    ed.monitors.press(key(keyA, 0, "a"));
    ed.monitors.press(key(keyA, M::shift, "a"));
    EXPECT_EQ(ed.beeps, 2);
    EXPECT_EQ(ed.model.comboLabel(A::appVolumeUp), "Press keys…");
    EXPECT_EQ(ed.registered(), 0u);
    ed.monitors.press(key(keyK, M::control | M::option, "k"));
    EXPECT_EQ(ed.model.comboLabel(A::appVolumeUp), "Ctrl+Alt+K");
    EXPECT_EQ(ed.model.recording().value(), std::nullopt);
    EXPECT_EQ(ed.registered(), 7u);
    // service->press reports a match against the registered hot keys, which proves the new
    // combination is live.
    EXPECT_TRUE(ed.service->press(keyK, CarbonModifier::control | CarbonModifier::option));
}

TEST(ShortcutsViewModel, FunctionKeysBindAloneAndWithShift) {
    Editor ed;
    ed.model.toggleRecording(A::outputMute);
    ed.monitors.press(key(keyF5, 0));
    EXPECT_EQ(ed.model.comboLabel(A::outputMute), "F5");
    // A second recording begins right after the first has ended. Binding Shift+F5 there leaves
    // outputMute's F5 untouched.
    ed.model.toggleRecording(A::outputVolumeUp);
    ed.monitors.press(key(keyF5, M::shift));
    EXPECT_EQ(ed.model.comboLabel(A::outputVolumeUp), "Shift+F5");
    EXPECT_EQ(ed.model.comboLabel(A::outputMute), "F5");
    EXPECT_EQ(ed.beeps, 0);
}

TEST(ShortcutsViewModel, ACombinationHeldByAnotherActionMovesHere) {
    Editor ed;
    const KeyCombo mute = ed.hotKeys.combos().value().at(A::appMute);
    ed.model.toggleRecording(A::nextPreset);
    // appMute's own key code, pressed with Control and Option, repeats its default Ctrl+Alt+M
    // binding. The model moves the combination instead of keeping two rows with it, so six actions
    // stay registered.
    ed.monitors.press(key(mute.keyCode, M::control | M::option, "m"));
    EXPECT_EQ(ed.model.comboLabel(A::nextPreset), "Ctrl+Alt+M");
    EXPECT_EQ(ed.model.comboLabel(A::appMute), "None");
    EXPECT_EQ(ed.registered(), 6u);
}

TEST(ShortcutsViewModel, SwitchingRowsKeepsTheFirstBinding) {
    Editor ed;
    const std::string upLabel = ed.model.comboLabel(A::appVolumeUp);
    ed.model.toggleRecording(A::appVolumeUp);
    ed.model.toggleRecording(A::appVolumeDown);
    EXPECT_EQ(ed.model.recording().value(), A::appVolumeDown);
    EXPECT_EQ(ed.model.comboLabel(A::appVolumeUp), upLabel);
    // Switching rows removed the first monitor and installed a second; the second recording is
    // still open, so nothing is registered.
    EXPECT_EQ(ed.monitors.installed, 2);
    EXPECT_EQ(ed.monitors.removed, 1);
    EXPECT_EQ(ed.registered(), 0u);
    // The handler now records the second action.
    ed.monitors.press(key(keyW, M::command, "w"));
    // The command modifier is labelled "Super".
    EXPECT_EQ(ed.model.comboLabel(A::appVolumeDown), "Super+W");
    EXPECT_EQ(ed.model.comboLabel(A::appVolumeUp), upLabel);
    // The same row's button again ends the recording unchanged.
    ed.model.toggleRecording(A::appMute);
    // Toggling the same row twice starts and ends a recording with no key pressed, so nothing
    // changes and all seven register again.
    ed.model.toggleRecording(A::appMute);
    EXPECT_EQ(ed.model.recording().value(), std::nullopt);
    EXPECT_EQ(ed.registered(), 7u);
}

TEST(ShortcutsViewModel, ResetDuringARecordingRegistersWhenItEnds) {
    Editor ed;
    ed.model.toggleRecording(A::appMute);
    // Delete clears appMute and ends that recording. A new one is then opened on appVolumeUp
    // before the reset.
    ed.monitors.press(key(51, 0));
    ed.model.toggleRecording(A::appVolumeUp);
    ed.model.resetToDefaults();
    // The reset restores appMute in storage at once, but registration waits for the open recording
    // to end.
    EXPECT_EQ(ed.hotKeys.combos().value(), HotKeyManager::defaultCombos());
    EXPECT_TRUE(ed.storedHas(A::appMute));
    EXPECT_EQ(ed.registered(), 0u) << "still recording";
    EXPECT_EQ(ed.model.recording().value(), A::appVolumeUp);
    ed.monitors.press(key(53, 0));
    EXPECT_EQ(ed.registered(), 7u);
}

TEST(ShortcutsViewModel, ShortcutsOff) {
    // With shortcuts off, reset still stores the defaults but registers none. setShortcutsEnabled
    // writes through to the setting and enables the rows.
    Editor ed(false);
    EXPECT_FALSE(ed.model.rowsEnabled());
    ed.model.resetToDefaults();
    EXPECT_TRUE(ed.storedHas(A::appMute));
    EXPECT_EQ(ed.registered(), 0u) << "stored, not registered";
    ed.model.setShortcutsEnabled(true);
    EXPECT_TRUE(ed.model.rowsEnabled());
    EXPECT_TRUE(ed.settings.shortcutsEnabled().value());
}

TEST(ShortcutsViewModel, EndingFromOutsideRegistersAgain) {
    Editor ed;
    ed.model.toggleRecording(A::outputMute);
    // stopRecording is what the view calls when the window goes away. It drops the monitor and
    // restores outputMute's default just as Escape would.
    ed.model.stopRecording();  // the window was hidden
    EXPECT_EQ(ed.model.recording().value(), std::nullopt);
    EXPECT_FALSE(ed.model.hasKeyMonitor());
    EXPECT_EQ(ed.registered(), 7u);
    EXPECT_EQ(ed.model.comboLabel(A::outputMute), "Ctrl+Alt+Shift+M");
}

TEST(ShortcutsViewModel, LabelsOfEveryRow) {
    Editor ed;
    // Both arrays follow the order of allShortcutActions, so index i pairs each action's default
    // label with its title.
    const char* expected[] = {"Ctrl+Alt+Up",         "Ctrl+Alt+Down",    "Ctrl+Alt+M", "Ctrl+Alt+Shift+Up",
                              "Ctrl+Alt+Shift+Down", "Ctrl+Alt+Shift+M", "Ctrl+Alt+P"};
    const char* titles[] = {"Front app volume up", "Front app volume down", "Mute / unmute front app",
                            "Output volume up",    "Output volume down",    "Mute / unmute output",
                            "Switch to next preset"};
    for (std::size_t i = 0; i < allShortcutActions.size(); ++i) {
        EXPECT_EQ(ed.model.comboLabel(allShortcutActions[i]), expected[i]);
        EXPECT_EQ(shortcutTitle(allShortcutActions[i]), titles[i]);
    }
}

TEST(ShortcutsViewModel, TheHintNamesItsKeysAsTheRowsDo) {
    // The hint uses the same key names as the row labels, "Esc" and "Backspace".
    EXPECT_EQ(shortcutsHint(), "Click a shortcut, then press new keys. Esc cancels, Backspace clears.");
}

}  // namespace
}  // namespace tembrel
