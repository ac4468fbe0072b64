/*
 * Drives the themed prompt through real widgets and key events and checks the single answer it
 * gives: cancel, save with the field's text exactly as typed, or reset. A fixture builds a fresh
 * panel holding a ThemedPromptView and records every answer its callback delivers, so each case
 * can assert that exactly one arrived. Tests of ThemedPrompt::show queue a zero-delay timer that
 * fires inside the prompt's own modal loop, inspects the open panel and answers it, after which
 * show returns the answer. Other tests check how ThemeLook is read from stored preferences and
 * that a shown panel takes the stored scheme and accent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>
#include <vector>

#include "support/QtApplication.h"
#include "support/VirtualTime.h"
#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/prompt/ThemedPrompt.h"
#include "ui/common/prompt/ThemedPromptView.h"

namespace tembrel {
namespace {

using Result = ThemedPromptResult;

struct PromptFixture : ::testing::Test {
    // The Qt application must exist before any QWidget is created, so the constructor obtains it
    // first.
    PromptFixture() { test::qtApplication(); }

    // Every result the view's callback delivers, in order; a correct prompt adds exactly one per
    // action.
    std::vector<Result> answers;
    std::unique_ptr<QWidget> panel;
    // The view is a Qt child of panel and dies with it, so this pointer is only good until the
    // next make.
    ThemedPromptView* view = nullptr;

    // A nullopt resetTitle means no reset button. Calling make again replaces panel, which deletes
    // the previous panel together with its view.
    void make(std::optional<std::string> resetTitle, std::string initial = "Desk speakers",
              const ThemeLook& look = ThemeLook::named("blue"), ColorScheme scheme = ColorScheme::light) {
        panel = std::make_unique<QWidget>();
        applyColorScheme(panel.get(), scheme, look.accent);
        // The third and fourth fields are the field's initial text and its placeholder, both
        // checked below; the last is the optional reset title. The lambda captures this, so
        // answers land in the fixture.
        view = new ThemedPromptView({"Rename Device",
                                     "Give \u201cUSB Audio\u201d a name that means something to you. This only changes how "
                                     "it appears in Tembrel.",
                                     std::move(initial), "USB Audio", "Save", std::move(resetTitle)},
                                    look, [this](Result r) { answers.push_back(std::move(r)); }, panel.get());
        view->adjustSize();
        // The panel takes the view's own size, so the screenshots hold the prompt alone.
        panel->resize(view->size());
        panel->show();
        // The panel is made the active window so the field can hold keyboard focus, which
        // TheFieldOpensWithTheInitialTextAndHasTheFocus requires.
        QApplication::setActiveWindow(panel.get());
    }
};

// Every way of answering, each run on a prompt whose field starts as "Desk speakers"; the keys,
// the Save button and the reset button each give one answer.
TEST_F(PromptFixture, KeysAndButtonsAnswer) {
    const struct {
        const char* name;
        std::function<void(ThemedPromptView&)> act;
        Result answer;
    } cases[] = {
        {"Escape", [](ThemedPromptView& v) { QTest::keyClick(v.field(), Qt::Key_Escape); }, Result::cancel()},
        {"Cancel", [](ThemedPromptView& v) { v.cancelButton()->click(); }, Result::cancel()},
        {"Return", [](ThemedPromptView& v) { QTest::keyClick(v.field(), Qt::Key_Return); },
         Result::save("Desk speakers")},
        {"Enter", [](ThemedPromptView& v) { QTest::keyClick(v.field(), Qt::Key_Enter); }, Result::save("Desk speakers")},
        {"Save", [](ThemedPromptView& v) { v.saveButton()->click(); }, Result::save("Desk speakers")},
        // The text exactly as typed: blanks kept, empty allowed.
        {"blanks",
         [](ThemedPromptView& v) {
             // Clearing first drops the initial text, so the field holds only what keyClicks
             // types.
             v.field()->clear();
             QTest::keyClicks(v.field(), "  Work ");
             QTest::keyClick(v.field(), Qt::Key_Return);
         },
         Result::save("  Work ")},
        {"empty",
         [](ThemedPromptView& v) {
             v.field()->clear();
             // An empty field saved is a save of the empty string, not a cancel.
             v.saveButton()->click();
         },
         Result::save("")},
        {"reset", [](ThemedPromptView& v) { v.resetButton()->click(); }, Result::reset()},
    };
    // make inside the loop gives every case a fresh panel, so focus, text and state from one case
    // cannot leak into the next.
    for (const auto& c : cases) {
        // answers belongs to the fixture and outlives a case, so it is emptied before each
        // single-answer check.
        answers.clear();
        make("Use original name");
        c.act(*view);
        // ASSERT stops the test before answers[0] is read when no answer, or more than one,
        // arrived.
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0], c.answer) << c.name;
    }
}

TEST_F(PromptFixture, TheFieldOpensWithTheInitialTextAndHasTheFocus) {
    make(std::nullopt, "Kitchen");
    EXPECT_EQ(view->field()->text(), "Kitchen");
    // Focus depends on the active window set in make.
    EXPECT_TRUE(view->field()->hasFocus());
    EXPECT_EQ(view->field()->placeholderText(), "USB Audio");
}

// The reset button exists only when a reset title is given, and its text is that title; otherwise
// resetButton returns nullptr.
TEST_F(PromptFixture, ResetButtonOnlyWhenTitled) {
    make(std::nullopt);
    EXPECT_EQ(view->resetButton(), nullptr);
    // This second make deletes the first panel, so view now points at the new one.
    make("Use original name");
    ASSERT_NE(view->resetButton(), nullptr);
    EXPECT_EQ(view->resetButton()->text(), "Use original name");
}

// show blocks in its own loop, so the answering code must be queued before the call: the
// zero-delay timer runs once that loop is spinning.
TEST_F(PromptFixture, ShowRunsModallyInTheModalModeAndReturnsTheAnswer) {
    // VirtualTime exposes the run loop whose mode is read while the prompt is open and after it
    // closes.
    test::VirtualTime vt;
    std::optional<RunLoopMode> modeWhileOpen;
    bool focused = false;
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<QWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        auto* v = open->findChild<ThemedPromptView*>();
        ASSERT_NE(v, nullptr);
        modeWhileOpen = vt.loop.mode();
        focused = open->focusWidget() == v->field();
        // The initial text passed to show is empty, so the typed keys make the whole value,
        // leading blank included, giving save(" Evening").
        QTest::keyClicks(v->field(), " Evening");
        QTest::keyClick(v->field(), Qt::Key_Return);
    });
    const Result r = ThemedPrompt::show("Save Preset", "Saves every app's current volume and the output volume.", "",
                                        "e.g. Work, Gaming, Evening", "Save", std::nullopt);
    EXPECT_EQ(r, Result::save(" Evening"));
    EXPECT_EQ(modeWhileOpen, RunLoopMode::modal);
    EXPECT_TRUE(focused);
    // After show returns, the loop is back in its default mode.
    EXPECT_EQ(vt.loop.mode(), RunLoopMode::defaultMode);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the panel is gone

    // A second call builds a new panel; Escape answers cancel.
    QTimer::singleShot(0, [] {
        auto* open = QApplication::activeModalWidget();
        ASSERT_NE(open, nullptr);
        QTest::keyClick(open->findChild<ThemedPromptView*>()->field(), Qt::Key_Escape);
    });
    // A second call works with an empty message, initial text and placeholder as well.
    EXPECT_EQ(ThemedPrompt::show("Save Preset", "", "", "", "Save", std::nullopt), Result::cancel());
}

// Each case writes raw strings under the theme and appearance keys and expects ThemeLook::current
// to map them: exact lower-case names select a theme or scheme, "system" gives no preferred
// scheme, and other capitalisations fall back to blue and no preference.
TEST(ThemeLook, ReadFromTheThemeAndAppearanceStoresAtTheCall) {
    const struct {
        const char* storedTheme;
        const char* storedMode;
        AppIconTheme theme;
        std::optional<ColorScheme> scheme;
    } cases[] = {
        {"green", "dark", AppIconTheme::green, ColorScheme::dark},
        {"red", "light", AppIconTheme::red, ColorScheme::light},
        {"blue", "system", AppIconTheme::blue, std::nullopt},
        {"Red", "Dark", AppIconTheme::blue, std::nullopt},  // not raw values: the defaults
    };
    for (const auto& c : cases) {
        Preferences defaults;
        defaults.setText(AppIconManager::themeKey, c.storedTheme);
        defaults.setText(AppearanceStore::key, c.storedMode);
        const AppIconManager icons(defaults, nullptr);
        const AppearanceStore appearance(defaults);
        // current reads both stores when called, so each iteration sees the preferences written
        // just before it.
        const ThemeLook look = ThemeLook::current(&icons, &appearance);
        EXPECT_EQ(look.theme, c.theme) << c.storedTheme;
        EXPECT_EQ(look.preferredScheme, c.scheme) << c.storedMode;
    }
    // Green's accent is (0.3, 0.72, 0.32).
    const QColor green = ThemeLook::of(AppIconTheme::green).accent;
    EXPECT_NEAR(green.redF(), 0.3, 0.002);
    EXPECT_NEAR(green.greenF(), 0.72, 0.002);
    EXPECT_NEAR(green.blueF(), 0.32, 0.002);
    // Without the stores: blue, following the system.
    const ThemeLook none = ThemeLook::current(nullptr, nullptr);
    EXPECT_EQ(none.theme, AppIconTheme::blue);
    EXPECT_EQ(none.preferredScheme, std::nullopt);
}

// Passing the stores to show makes the panel open in the stored dark scheme, tinted with the
// stored green accent; the timer reads both while the panel is open, then cancels it.
TEST_F(PromptFixture, TheStoredDarkAppearanceMakesThePanelDark) {
    Preferences defaults;
    defaults.setText(AppearanceStore::key, "dark");
    defaults.setText(AppIconManager::themeKey, "green");
    const AppIconManager icons(defaults, nullptr);
    const AppearanceStore appearance(defaults);
    std::optional<ColorScheme> shownScheme;
    QColor tint;
    QTimer::singleShot(0, [&] {
        auto* open = QApplication::activeModalWidget();
        ASSERT_NE(open, nullptr);
        auto* v = open->findChild<ThemedPromptView*>();
        shownScheme = colorSchemeOf(v);
        tint = tintOf(v);
        v->cancelButton()->click();
    });
    EXPECT_EQ(ThemedPrompt::show("Save Preset", "", "", "", "Save", std::nullopt, &icons, &appearance),
              Result::cancel());
    EXPECT_EQ(shownScheme, ColorScheme::dark);
    EXPECT_EQ(tint, ThemeLook::of(AppIconTheme::green).accent);
}

// Six screenshots, one per theme and scheme; each make replaces the previous panel, and every
// combination must keep the view at its fixed panelWidth.
TEST_F(PromptFixture, Screenshots) {
    for (const char* theme : {"blue", "green", "red"}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            make("Use original name", "Desk speakers", ThemeLook::named(theme), scheme);
            // Names read like prompt-green-dark or prompt-blue-light.
            const std::string name = std::string("prompt-") + theme + (scheme == ColorScheme::dark ? "-dark" : "-light");
            test::saveScreenshot(*panel, name);
            EXPECT_EQ(view->width(), ThemedPromptView::panelWidth);
        }
    }
}

}  // namespace
}  // namespace tembrel
