// The shortcut recorder on a real X server, with key presses made by the
// XTest extension: the keys reach it as the X keyboard names them, and while
// it records, a window's own shortcut is recorded instead of run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>
#include <memory>

#include "app/appearance/AppImages.h"
#include "platform/input/SimulatedHotKeyService.h"
#include "support/XcbApplication.h"
#include "ui/shortcuts/RecorderButton.h"
#include "ui/shortcuts/ShortcutsView.h"

// Last: it brings Xlib, whose macros would break the headers above.
#include "support/XTestInput.h"

namespace tembrel {
namespace {

using test::typeOnX;
using test::waitFor;
using test::xcbApplication;

// Builds a window holding a focused line edit and a ShortcutsView, plus a Ctrl+W action that
// counts closes. The beep callback counts refusals.
struct RecorderOnX11 : ::testing::Test {
    RecorderOnX11() {
        // Both switches are turned on so that recording and hot key registration take place.
        settings.setShortcutsEnabled(true);
        hotKeys.setEnabled(true);
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        view = new ShortcutsView(hotKeys, settings, accentQColor(AppIconTheme::blue), {}, [this] { ++beeps; });
        layout->addWidget(view);
        auto* close = new QAction(&window);
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        QObject::connect(close, &QAction::triggered, &window, [this] { ++closes; });
        window.addAction(close);
        window.show();
        window.activateWindow();
        // Keys the recorder does not take would type into this field, so the tests check that it
        // stays empty.
        field->setFocus();
    }

    // A failed ASSERT here ends only this helper, not the calling test.
    void record(ShortcutAction action) {
        view->recorder(action)->click();
        ASSERT_EQ(view->recorder(action)->text(), "Press keys…");
    }
    QString label(ShortcutAction action) const { return view->recorder(action)->text(); }

    // Declared first, so the application exists before the window and widgets; the constructor
    // body runs after all members are initialized.
    QApplication& app = xcbApplication();  // before any widget
    Preferences defaults;
    std::shared_ptr<SimulatedHotKeyService> service = std::make_shared<SimulatedHotKeyService>();
    // Declared after defaults and service, which it takes, so both are initialized before it.
    HotKeyManager hotKeys{defaults, service};
    AppSettings settings{defaults};
    QWidget window;
    QLineEdit* field = nullptr;
    ShortcutsView* view = nullptr;
    int beeps = 0;
    int closes = 0;
};

TEST_F(RecorderOnX11, KeysAsTheXKeyboardNamesThem) {
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; }));
    const struct {
        std::initializer_list<KeySym> modifiers;
        KeySym key;
        const char* label;
    } cases[] = {
        {{XK_Control_L, XK_Alt_L}, XK_k, "Ctrl+Alt+K"},
        {{XK_Control_L, XK_Shift_L}, XK_1, "Ctrl+Shift+1"},
        {{XK_Shift_L}, XK_F5, "Shift+F5"},
        {{XK_Control_L}, XK_Up, "Ctrl+Up"},
    };
    // Each case starts a new recording and waits for the label to leave the prompt before
    // comparing it with the expected text.
    for (const auto& c : cases) {
        record(ShortcutAction::nextPreset);
        typeOnX(c.modifiers, c.key);
        EXPECT_TRUE(waitFor([&] { return label(ShortcutAction::nextPreset) != "Press keys…"; })) << c.label;
        EXPECT_EQ(label(ShortcutAction::nextPreset).toStdString(), c.label);
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(field->text().isEmpty());

    // A capital letter is refused with a beep; the recording goes on.
    record(ShortcutAction::appMute);
    // Shift+A is refused with one beep and the recorder keeps waiting.
    typeOnX({XK_Shift_L}, XK_a);
    EXPECT_TRUE(waitFor([&] { return beeps == 1; }));
    EXPECT_EQ(label(ShortcutAction::appMute), "Press keys…");
    // Escape ends the recording; the label then shows Ctrl+Alt+M, the shortcut the test expects
    // for appMute afterwards.
    typeOnX({}, XK_Escape);
    EXPECT_TRUE(waitFor([&] { return label(ShortcutAction::appMute) == "Ctrl+Alt+M"; }));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(service->registrations().size(), 7u);
}

TEST_F(RecorderOnX11, WindowShortcutIsRecordedWhileRecording) {
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; }));
    // While nothing records, Ctrl+W reaches the window's action.
    typeOnX({XK_Control_L}, XK_w);
    ASSERT_TRUE(waitFor([&] { return closes == 1; })) << "the window's shortcut works while idle";
    record(ShortcutAction::outputMute);
    // While recording, the same keys go to the recorder, so the close count stays at 1.
    typeOnX({XK_Control_L}, XK_w);
    EXPECT_TRUE(waitFor([&] { return label(ShortcutAction::outputMute) == "Ctrl+W"; }));
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace tembrel
