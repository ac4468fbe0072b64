/*
 * Drives the real keyboard-shortcut editor widget with Qt's simulated keyboard and mouse, inside a
 * window built the way the program hosts it. Each test makes a fresh ShortcutsRig (in-memory hot
 * keys, the shortcuts setting and a beep counter) and wraps its view in EditorWindow. EditorWindow
 * adds a text field and an application-wide Ctrl+W action. That lets a test show that keys typed
 * while recording neither reach the field nor run the menu command. The checks read three things
 * that must agree: the row labels, the view model's recording state, and the number of hot keys
 * the simulated service holds. That number is zero while a recording is open, and seven (or six
 * with one row cleared) once it ends.
 */
#include <gtest/gtest.h>

#include "support/TabStops.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ShortcutsRig.h"
#include "support/QtApplication.h"
#include "platform/input/CarbonModifiers.h"
#include "ui/setup/SwitchToggle.h"
#include "ui/shortcuts/RecorderButton.h"

namespace tembrel {
namespace {

using A = ShortcutAction;

// A window as the program shows the editor in: with a menu command on
// Ctrl+W that closes it, and a text field that would take typed keys.
struct EditorWindow {
    // The view comes from the rig, so it shares the rig's hot keys, settings and beep counter. The
    // text field sits above it and is given focus at the end, so every simulated key starts at a
    // widget that would otherwise accept typing.
    explicit EditorWindow(test::ShortcutsRig& rig) : view(rig.view()) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(view.get());
        auto* close = new QAction(&window);
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        // An application shortcut fires whichever widget holds focus, so Ctrl+W is live even while
        // the editor's recorder is the target; that is what MenuCombinationIsRecordedNotRun relies
        // on.
        close->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(close, &QAction::triggered, &window, [this] {
            ++closes;
            window.close();
        });
        window.addAction(close);
        window.show();
        window.activateWindow();
        // Simulated key clicks need the window to be active; a failure here is recorded but
        // construction goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }
    // The layout made the window the view's parent, and the window deletes its children when it is
    // destroyed. The body only releases the pointer, so the unique_ptr does not delete the view a
    // second time.
    ~EditorWindow() { view.release(); }  // owned by the window

    // Keys are always aimed at the text field. While a recording is open the editor's monitor must
    // take them before the field does, and the label and field checks observe exactly that.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(field, key, modifiers);
    }
    QString label(A action) const { return view->recorder(action)->text(); }
    void clickRow(A action) { QTest::mouseClick(view->recorder(action), Qt::LeftButton); }

    // The window is declared before the view, so it is destroyed after the destructor body has
    // released the view.
    QWidget window;
    std::unique_ptr<ShortcutsView> view;
    QLineEdit* field = nullptr;
    int closes = 0;
};

// Each case gets a fresh rig and window, so every row starts at its default. For example, appMute
// begins as Ctrl+Alt+M, which is why Escape leaves that label. Refused keys keep the prompt and
// the recording open, and add one beep each.
TEST(ShortcutsView, RecorderTable) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* label;  // of appMute afterwards
        bool stillRecording;
        int beeps;
    } cases[] = {
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, "Ctrl+Alt+M", false, 0},
        {"Backspace clears", Qt::Key_Backspace, Qt::NoModifier, "None", false, 0},
        {"Delete clears", Qt::Key_Delete, Qt::NoModifier, "None", false, 0},
        {"a letter alone beeps", Qt::Key_A, Qt::NoModifier, "Press keys…", true, 1},
        {"shift A beeps", Qt::Key_A, Qt::ShiftModifier, "Press keys…", true, 1},
        {"control option K binds", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+K", false, 0},
        {"F5 binds", Qt::Key_F5, Qt::NoModifier, "F5", false, 0},
        {"shift F5 binds", Qt::Key_F5, Qt::ShiftModifier, "Shift+F5", false, 0},
        {"shift 1 binds by its key", Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, "Ctrl+Shift+1", false, 0},
    };
    for (const auto& c : cases) {
        test::ShortcutsRig rig;
        EditorWindow ed(rig);
        const QString fieldBefore = ed.field->text();
        ed.clickRow(A::appMute);
        ASSERT_EQ(ed.label(A::appMute), "Press keys…") << c.name;
        // While recording, every hot key is unregistered, so pressing an existing combination
        // cannot run its action.
        EXPECT_EQ(rig.registered(), 0u) << c.name;
        ed.press(c.key, c.modifiers);
        EXPECT_EQ(ed.label(A::appMute).toStdString(), c.label) << c.name;
        // The model's recording action and the button's own recording flag must agree on whether
        // the key ended the recording.
        EXPECT_EQ(ed.view->model().recording().value().has_value(), c.stillRecording) << c.name;
        EXPECT_EQ(ed.view->recorder(A::appMute)->isRecording(), c.stillRecording) << c.name;
        EXPECT_EQ(rig.beeps, c.beeps) << c.name;
        // Whether a key is bound, cleared or refused, the recorder swallows it, so the field keeps
        // its text.
        EXPECT_EQ(ed.field->text(), fieldBefore) << c.name << ": the key reached the text field";
        if (!c.stillRecording) {
            // A cleared row leaves six of the seven actions registered; any other ending registers
            // all seven again. For example, Backspace gives "None" and expects 6, while F5 gives
            // "F5" and expects 7.
            const bool cleared = std::string(c.label) == "None";
            EXPECT_EQ(rig.registered(), cleared ? 6u : 7u) << c.name;
        }
    }
}

// Control and then Alt, pressed alone, neither end the recording nor beep. Only the following N,
// pressed with both still held, completes the combination.
TEST(ShortcutsView, ModifiersPressedFirstDoNotCount) {
    test::ShortcutsRig rig;
    EditorWindow ed(rig);
    ed.clickRow(A::nextPreset);
    ed.press(Qt::Key_Control, Qt::ControlModifier);
    ed.press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(ed.label(A::nextPreset), "Press keys…");
    EXPECT_EQ(rig.beeps, 0);
    ed.press(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(ed.label(A::nextPreset), "Ctrl+Alt+N");
}

TEST(ShortcutsView, MenuCombinationIsRecordedNotRun) {
    test::ShortcutsRig rig;
    EditorWindow ed(rig);
    // Idle, the menu command works.
    ed.press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(ed.closes, 1) << "the menu's shortcut is live in this test";
    // The idle Ctrl+W closed the window, so it is shown and activated again before recording
    // starts.
    ed.window.show();
    ed.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ed.window));
    ed.clickRow(A::outputMute);
    ed.press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(ed.closes, 1);
    EXPECT_TRUE(ed.window.isVisible());
    // The pressed combination became outputMute's binding instead of running the close action.
    EXPECT_EQ(ed.label(A::outputMute), "Ctrl+W");
    // Idle again: the monitor is gone and the menu works.
    ed.press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(ed.closes, 2);
}

// Clicking a second row ends the first recording unchanged and starts one on the new row. Binding
// Ctrl+Alt+M, which appMute holds by default, then moves it to nextPreset and leaves appMute with
// "None".
TEST(ShortcutsView, ACombinationMovesAndRowsSwitch) {
    test::ShortcutsRig rig;
    EditorWindow ed(rig);
    ed.clickRow(A::appVolumeUp);
    ed.clickRow(A::nextPreset);
    EXPECT_EQ(ed.label(A::appVolumeUp), "Ctrl+Alt+Up");
    EXPECT_EQ(ed.label(A::nextPreset), "Press keys…");
    EXPECT_FALSE(ed.view->recorder(A::appVolumeUp)->isRecording());
    // The rig's view() uses the blue theme by default, so the recording row's outline takes that
    // accent.
    EXPECT_EQ(ed.view->recorder(A::nextPreset)->outlineColor(), accentQColor(AppIconTheme::blue));
    ed.press(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(ed.label(A::nextPreset), "Ctrl+Alt+M");
    EXPECT_EQ(ed.label(A::appMute), "None");
    // Once the recording has ended, the outline no longer uses the accent.
    EXPECT_NE(ed.view->recorder(A::nextPreset)->outlineColor(), accentQColor(AppIconTheme::blue));
}

// Tab to a recorder, and it shows it holds the keyboard (an accent ring)
// before Space starts a recording there.
TEST(ShortcutsView, TheRecorderWithTheKeyboardFocusIsMarked) {
    test::ShortcutsRig rig;
    EditorWindow ed(rig);
    RecorderButton* recorder = ed.view->recorder(A::appMute);
    // The unfocused picture is taken first, so the accent pixels that focus adds can be counted.
    const QImage before = recorder->grab().toImage();
    // Tab is pressed at most 20 times from the focused field, so a tab chain that never reaches
    // the recorder fails instead of looping forever.
    for (int i = 0; i < 20 && QApplication::focusWidget() != recorder; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), recorder) << "Tab never reached the recorder";
    EXPECT_FALSE(recorder->isRecording());
    const QImage after = recorder->grab().toImage();
    const QColor accent = accentQColor(AppIconTheme::blue);
    auto accentPixels = [&](const QImage& image) { return test::pixelsNear(image, accent); };
    // The focus ring must add more than four near-accent pixels compared with the unfocused
    // picture.
    EXPECT_GT(accentPixels(after), accentPixels(before) + 4);
    test::saveScreenshot(*ed.view, "focus-mark-shortcut-recorder");
}

// Tab goes round the editor as a user presses it, and every stop shows that
// it holds the keyboard (its scrolling part is no stop of its own).
TEST(ShortcutsView, EveryTabStopShowsTheMark) {
    test::ShortcutsRig rig;
    EditorWindow ed(rig);
    std::vector<std::string> unmarked;
    // The lambda gives the accent expected at every stop. Any stop without that mark is named in
    // unmarked, which must stay empty.
    const std::vector<QWidget*> stops =
        test::tabRound(*ed.view, {}, unmarked, [](const QWidget*) { return accentQColor(AppIconTheme::blue); });
    EXPECT_EQ(unmarked, std::vector<std::string>{});
    // The check is "at least" rather than "exactly", so further stops do not fail it.
    EXPECT_GE(stops.size(), 9u) << "the switch, seven recorders and Reset to Defaults";
}

// Created with shortcuts off, the rows box is disabled and half transparent, so clicks on its
// recorders start nothing.
TEST(ShortcutsView, RowsBoxWhileShortcutsAreOff) {
    test::ShortcutsRig rig(false);
    EditorWindow ed(rig);
    EXPECT_EQ(ed.view->rowsOpacity(), 0.5);
    EXPECT_FALSE(ed.view->rowsBox()->isEnabled());
    ed.clickRow(A::appMute);
    EXPECT_EQ(ed.view->model().recording().value(), std::nullopt) << "the box takes no clicks";
    // Reset still works and stores without registering.
    rig.hotKeys.setCombo(std::nullopt, A::appMute);
    QTest::mouseClick(ed.view->resetButton(), Qt::LeftButton);
    EXPECT_EQ(ed.label(A::appMute), "Ctrl+Alt+M");
    // Reset stored the defaults, but nothing is registered while shortcuts are off.
    EXPECT_EQ(rig.registered(), 0u);
    // The switch writes the setting; the box follows.
    QTest::mouseClick(ed.view->enableToggle(), Qt::LeftButton);
    EXPECT_TRUE(rig.settings.shortcutsEnabled().value());
    EXPECT_EQ(ed.view->rowsOpacity(), 1.0);
    EXPECT_TRUE(ed.view->rowsBox()->isEnabled());
}

// Closing the window must end the open recording as a cancel does: the old label returns and all
// seven hot keys register again.
TEST(ShortcutsView, HidingTheWindowEndsARecordingAndRegisters) {
    test::ShortcutsRig rig;
    EditorWindow ed(rig);
    ed.clickRow(A::appVolumeDown);
    ASSERT_EQ(rig.registered(), 0u);
    ed.window.close();
    EXPECT_EQ(ed.view->model().recording().value(), std::nullopt);
    EXPECT_EQ(ed.label(A::appVolumeDown), "Ctrl+Alt+Down");
    EXPECT_EQ(rig.registered(), 7u);
    // Keys no longer go to a recorder.
    ed.window.show();
    ed.field->setFocus();
    // A plain X now types into the field, which shows that the key monitor was removed when the
    // recording ended.
    ed.press(Qt::Key_X);
    EXPECT_EQ(ed.field->text(), "x");
}

// Reset during a recording changes the combos and labels at once, but registration waits. The
// recording row keeps its prompt, and all seven register only when Escape ends the recording.
TEST(ShortcutsView, ResetDuringARecordingWaitsForItsEnd) {
    test::ShortcutsRig rig;
    EditorWindow ed(rig);
    rig.hotKeys.setCombo(std::nullopt, A::appMute);
    ed.clickRow(A::appVolumeUp);
    QTest::mouseClick(ed.view->resetButton(), Qt::LeftButton);
    EXPECT_EQ(ed.label(A::appMute), "Ctrl+Alt+M");
    EXPECT_EQ(ed.label(A::appVolumeUp), "Press keys…");
    EXPECT_EQ(rig.registered(), 0u);
    ed.press(Qt::Key_Escape);
    EXPECT_EQ(rig.registered(), 7u);
}

}  // namespace
}  // namespace tembrel
