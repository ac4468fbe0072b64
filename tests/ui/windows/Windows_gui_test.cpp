/*
 * Runs the application delegate with the real Qt main menu and window factory, and checks the
 * windows it opens. These are the first-run setup window, the single shortcuts window and the
 * About dialog, plus the menu commands that act on the focused widget or the active window.
 * WindowsRig gives one QtMainMenu to both the shell and the window factory before launch, then
 * maps the delegate's AuxiliaryWindow handles back to their Qt widgets. Its destructor hides every
 * top-level widget, drops the delegate and flushes deferred deletes, so each test starts with no
 * leftover windows. Tests combine virtual-clock advances, simulated keys and mouse clicks, and the
 * delegate's journal to check both what is shown and what the delegate recorded.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/audio/sim/SimulatedCaptureAccess.h"
#include "support/QtApplication.h"
#include "tests/app/DelegateRig.h"
#include "tests/app/GrantedListening.h"
#include "tests/ui/setup/SetupRig.h"
#include "ui/setup/FeaturesPage.h"
#include "ui/setup/PersonalizePage.h"
#include "ui/setup/SegmentedPicker.h"
#include "ui/setup/SetupPieces.h"
#include "ui/shell/AppearancePalette.h"
#include "ui/setup/SetupView.h"
#include "ui/shortcuts/ShortcutsView.h"
#include "ui/windows/AboutDialog.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtAuxiliaryWindow.h"
#include "ui/windows/QtShellWindowFactory.h"
#include "ui/windows/SetupWindow.h"
#include "ui/windows/ShortcutsWindow.h"

namespace tembrel {
namespace {

// The delegate on the virtual clock with the real main menu and windows;
// the engine, the tray and the popover are the recording stand-ins.
struct WindowsRig {
    // Declared first, so the QApplication exists before the delegate rig and the menu, which are
    // initialised after it in declaration order.
    QApplication& app = test::qtApplication();
    test::DelegateRig rig;
    std::shared_ptr<QtMainMenu> menu = std::make_shared<QtMainMenu>();

    WindowsRig() {
        // The menu and window factory are installed before launch, because a first-run launch
        // opens the setup window right away.
        rig.shell.mainMenu = menu;
        // The permission sources report capture access and input listening as granted, which is
        // what the setup's permissions step later shows.
        rig.shell.windows = std::make_shared<QtShellWindowFactory>(
            PermissionSources{std::make_shared<SimulatedCaptureAccess>(), std::make_shared<test::GrantedListening>()}, menu);
        rig.launch();
        // Events posted during launch run before any test looks at the windows.
        QCoreApplication::processEvents();
    }
    // Windows are hidden first and the delegate is dropped next. Windows it scheduled for deletion
    // are then destroyed at once instead of carrying over into the next rig.
    ~WindowsRig() {
        for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
        rig.delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // With the factory set in the constructor, each handle is a QtAuxiliaryWindow, so the downcast
    // reaches its widget; a null handle gives null.
    static QWidget* windowOf(const std::shared_ptr<AuxiliaryWindow>& window) {
        return window ? static_cast<QtAuxiliaryWindow&>(*window).window() : nullptr;
    }
    // qobject_cast gives null if the delegate has no such window or it is of another type, so
    // callers can ASSERT on it.
    SetupWindow* setupWindow() const { return qobject_cast<SetupWindow*>(windowOf(rig.delegate->setupWindow())); }
    ShortcutsWindow* shortcutsWindow() const {
        return qobject_cast<ShortcutsWindow*>(windowOf(rig.delegate->shortcutsWindow()));
    }
    // A missing bar gives an empty list, so tests can compare titles without a null check.
    static QStringList menuTitles(QMenuBar* bar) {
        QStringList titles;
        if (bar)
            for (QAction* a : bar->actions()) titles << a->text();
        return titles;
    }
    // The fatal assertion returns only from this helper; the calling test records the failure and
    // carries on.
    static void activate(QWidget* window) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

// The fixture inherits the rig, so a fresh delegate and menu are built before each TEST_F body and
// torn down after it.
struct WindowsFixture : ::testing::Test, WindowsRig {};

using WindowsTest = WindowsFixture;

TEST_F(WindowsTest, TheFirstRunShowsTheSetupWindowAtItsOwnSizeWithTheMenuBar) {
    SetupWindow* window = setupWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tembrel Setup");
    EXPECT_EQ(window->view()->size(), QSize(480, 640));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());  // not resizable
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(menuTitles(menu->menuBarOf(window)), (QStringList{"Tembrel", "Edit", "Window"}));
    EXPECT_EQ(window->view()->model().step().value(), OnboardingStep::welcome);

    // Closing it leaves the setup unfinished and the delegate in place.
    window->close();
    // The virtual clock is advanced so any delayed work started by the close has run before the
    // checks.
    rig.vt.advance(1.0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(rig.defaults.boolValue(AppDelegate::setupCompleteKey));
    EXPECT_EQ(setupWindow(), window);
}

TEST_F(WindowsTest, SkipFinishesAndEditPermissionsReplacesTheSetupAtItsPermissionsStep) {
    QPointer<SetupWindow> first = setupWindow();
    first->view()->skipButton()->click();
    EXPECT_EQ(rig.defaults.boolValue(AppDelegate::setupCompleteKey), true);
    EXPECT_FALSE(first->isVisible());

    rig.delegate->openSetupAction();
    // The replaced window is deleted later, so deferred deletes are flushed before the QPointer
    // can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());  // released, not only hidden
    QPointer<SetupWindow> second = setupWindow();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    // The new setup window opens at the permissions step, where both permissions read as granted
    // from the rig's sources.
    EXPECT_EQ(second->view()->model().step().value(), OnboardingStep::permissions);
    EXPECT_EQ(second->view()->model().audioPermission().status().value(), AudioRecordingPermission::Status::authorized);
    EXPECT_EQ(second->view()->model().inputPermission().status().value(), InputMonitoringPermission::Status::granted);

    // Asked again while shown: the shown one goes.
    rig.delegate->openSetupAction();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(setupWindow()->isVisible());
}

TEST_F(WindowsTest, CtrlCommaOpensTheOneShortcutsWindowFromAnyWindow) {
    // A window of the program's like the main window (it gets its bar when
    // shown), the setup window, a dialog without a bar, the shortcuts window.
    QWidget plain;
    auto* layout = new QVBoxLayout(&plain);
    layout->addWidget(new QPushButton(QStringLiteral("Button"), &plain));
    AboutDialog about;

    QWidget* firstShortcuts = nullptr;
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> sources = {
        {"setup window", [&] { return static_cast<QWidget*>(setupWindow()); }},
        {"a plain window", [&] { return &plain; }},
        {"the About dialog", [&] { return static_cast<QWidget*>(&about); }},
        {"the shortcuts window itself", [&] { return static_cast<QWidget*>(shortcutsWindow()); }},
    };
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        // A shortcuts window left open by the previous round is closed, unless it is itself this
        // round's source, so Ctrl+, has to open or reuse it each time.
        if (QWidget* open = shortcutsWindow(); open && source() != open) open->close();
        QWidget* from = source();
        ASSERT_TRUE(from);
        activate(from);
        // Journal entries made before the key press are skipped, so only what Ctrl+, caused is
        // compared.
        const std::size_t mark = rig.journal->entries().size();
        QTest::keyClick(from, Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_TRUE(shortcutsWindow());
        EXPECT_TRUE(shortcutsWindow()->isVisible());
        // The first shortcuts window seen is kept, and every later round must give the same
        // object.
        if (!firstShortcuts) firstShortcuts = shortcutsWindow();
        EXPECT_EQ(shortcutsWindow(), firstShortcuts);
        // The popover closes first, every time.
        EXPECT_EQ(rig.entriesSince(mark), (std::vector<std::string>{"popover.close"}));
    }
    // The plain window got the menu bar when it was shown; the dialog got none.
    EXPECT_EQ(menuTitles(menu->menuBarOf(&plain)), (QStringList{"Tembrel", "Edit", "Window"}));
    EXPECT_FALSE(menu->menuBarOf(&about));
}

TEST_F(WindowsTest, TheShortcutsWindowKeepsTheAccentOfItsFirstShowingAndItsPlace) {
    rig.delegate->appIconManager()->setCurrentTheme(AppIconTheme::green);
    rig.delegate->showShortcutsWindow();
    ShortcutsWindow* window = shortcutsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Keyboard Shortcuts");
    // The accent comes from the icon theme that is current when the window is first made.
    EXPECT_EQ(window->accentColor(), ThemeLook::of(AppIconTheme::green).accent);
    EXPECT_EQ(menuTitles(menu->menuBarOf(window)), (QStringList{"Tembrel", "Edit", "Window"}));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // Moving by an arbitrary offset and then reopening shows that the position is kept rather than
    // centred again.
    window->move(window->pos() + QPoint(37, 21));
    const QPoint moved = window->pos();
    // The theme changes before reopening, yet the window keeps the green accent from its first
    // showing.
    rig.delegate->appIconManager()->setCurrentTheme(AppIconTheme::red);
    window->close();
    rig.delegate->showShortcutsWindow();
    EXPECT_EQ(shortcutsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->accentColor(), ThemeLook::of(AppIconTheme::green).accent);
    EXPECT_EQ(window->pos(), moved);  // centred only when made
}

TEST_F(WindowsTest, TheShortcutsWindowOpensWithoutAButtonHoldingTheFocus) {
    HotKeyManager& hotKeys = rig.delegate->services().hotKeys();
    // This combo differs from appMute's default, so a Space press that reached Reset would show as
    // a changed binding.
    const KeyCombo custom{40, 0x1800, "K"};
    // First opening, and again after Reset to Defaults took the focus by a click.
    for (const char* opening : {"first", "after a click on Reset"}) {
        SCOPED_TRACE(opening);
        // It is set again in every round, because the previous round's Reset restored the
        // defaults.
        hotKeys.setCombo(custom, ShortcutAction::appMute);
        rig.delegate->showShortcutsWindow();
        ShortcutsWindow* window = shortcutsWindow();
        ASSERT_TRUE(window);
        activate(window);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_NE(focus, window->view()->resetButton());
        // No button may hold focus on opening, since Space would press it.
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(focus)) << focus->metaObject()->className();
        // Space goes to whatever holds the focus: no binding changes.
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_EQ(hotKeys.combos().value().at(ShortcutAction::appMute), custom);

        // Clicking Reset also gives it focus; the second round checks that reopening does not
        // leave the focus there.
        QTest::mouseClick(window->view()->resetButton(), Qt::LeftButton);
        EXPECT_EQ(hotKeys.combos().value(), HotKeyManager::defaultCombos());
        window->close();
    }
}

TEST_F(WindowsTest, TheSetupsDisplayModePickerFollowsAModeChangedElsewhere) {
    SetupWindow* window = setupWindow();
    ASSERT_TRUE(window);
    // Two steps forward reach the features page.
    window->view()->model().goForward();
    window->view()->model().goForward();
    FeaturesPage* page = window->view()->featuresPage();
    ASSERT_EQ(window->view()->currentPage(), page);
    ASSERT_EQ(page->displayModePicker()->currentIndex(), 0);
    // The mixer's toggle (or any other writer) changes the delegate's mode.
    for (AppDisplayMode mode : {AppDisplayMode::menuBar, AppDisplayMode::window, AppDisplayMode::menuBar}) {
        rig.delegate->setDisplayMode(mode);
        // Index 0 is window mode and index 1 is menu-bar mode; the caption follows the same mode.
        EXPECT_EQ(page->displayModePicker()->currentIndex(), mode == AppDisplayMode::window ? 0 : 1);
        EXPECT_EQ(page->displayModeCaption().toStdString(), displayModeCaption(mode));
    }
}

// The appearance picked on the personalize page is the application's (the
// mixer takes it); the setup window stays in the system's scheme, menu bar
// and page alike.
TEST(WindowsPalette, AnAppearancePickedInTheSetupLeavesItsWindowInOnePalette) {
    test::qtApplication();
    // picked is the appearance picker's segment index and is compared with the stored mode's
    // integer value. Each round picks the scheme opposite the desktop's, as the trace text says.
    for (const auto& [system, picked] : {std::pair{ColorScheme::light, 2}, std::pair{ColorScheme::dark, 1}}) {
        SCOPED_TRACE(system == ColorScheme::light ? "light desktop, Dark picked" : "dark desktop, Light picked");
        const test::SystemScheme desktop(system);
        WindowsRig windows;
        AppearancePalette palette(windows.rig.delegate->appearanceStore(), windows.rig.delegate->appIconManager());
        SetupWindow* window = windows.setupWindow();
        ASSERT_TRUE(window);
        QMenuBar* bar = windows.menu->menuBarOf(window);
        ASSERT_TRUE(bar);
        SetupView* view = window->view();
        // Three steps forward reach the personalize page.
        for (int i = 0; i < 3; ++i) view->model().goForward();
        SegmentedPicker* picker = view->personalizePage()->appearancePicker();
        // The click lands at the centre of the picked segment's rectangle.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(picked).center());
        // The palette change reaches the widgets through the event loop.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(static_cast<int>(windows.rig.delegate->appearanceStore()->mode().value()), picked);
        // A window colour below half lightness counts as dark. On a light desktop Dark was picked,
        // so the application palette must be dark.
        const bool applicationDark = QApplication::palette().color(QPalette::Window).lightnessF() < 0.5f;
        ASSERT_EQ(applicationDark, system == ColorScheme::light) << "the application took the picked scheme";

        EXPECT_EQ(colorSchemeOf(view), system);
        EXPECT_EQ(colorSchemeOf(bar), system);
        // The bar and the page must use the same window and text colours, not the application's
        // picked scheme.
        EXPECT_EQ(bar->palette().color(QPalette::Window), view->palette().color(QPalette::Window));
        EXPECT_EQ(bar->palette().color(QPalette::WindowText), view->palette().color(QPalette::WindowText));
    }
}

// Counts the Ctrl+H and Ctrl+M key presses a widget receives.
class KeyCounter final : public QObject {
public:
    int presses = 0;
    // Returns false, so the key still reaches the field; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The modifiers must equal Control exactly, so Ctrl+Shift+H would not count.
            if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_H || key->key() == Qt::Key_M))
                ++presses;
        }
        return false;
    }
};

TEST_F(WindowsTest, CtrlHAndCtrlMStayWithATextFieldAndHideOrMinimizeOtherwise) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QStringLiteral("hello"), &window);
    auto* button = new QPushButton(QStringLiteral("Button"), &window);
    layout->addWidget(field);
    layout->addWidget(button);
    KeyCounter counter;
    field->installEventFilter(&counter);
    activate(&window);
    SetupWindow* setup = setupWindow();
    ASSERT_TRUE(setup->isVisible());

    field->setFocus();
    // Both keys reach the focused field, and neither hides nor minimizes any window.
    QTest::keyClick(field, Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(counter.presses, 2);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(setup->isVisible());

    // Away from the field Ctrl+H hides every window of ours.
    button->setFocus();
    // Ctrl+H pressed on a button hides both the test window and the setup window.
    QTest::keyClick(button, Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(setup->isVisible());
}

TEST_F(WindowsTest, EditItemsActOnTheFocusedTextField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QStringLiteral("hello"), &window);
    auto* other = new QLineEdit(QStringLiteral("other"), &window);
    layout->addWidget(field);
    layout->addWidget(other);
    activate(&window);
    field->setFocus();

    // The menu actions are triggered directly, so they must find the focused field themselves; the
    // other field stays untouched.
    menu->action(MainMenuCommand::selectAll)->trigger();
    EXPECT_EQ(field->selectedText(), "hello");
    menu->action(MainMenuCommand::cut)->trigger();
    EXPECT_EQ(field->text(), "");
    menu->action(MainMenuCommand::undo)->trigger();
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(other->text(), "other");

    // The Window items act on the active window; one made without a minimize
    // button is not minimized.
    rig.delegate->showShortcutsWindow();
    activate(shortcutsWindow());
    // The shortcuts window has no minimize button, so Minimize leaves it as it is.
    menu->action(MainMenuCommand::minimize)->trigger();
    EXPECT_FALSE(shortcutsWindow()->isMinimized());
    activate(&window);
    menu->action(MainMenuCommand::minimize)->trigger();
    EXPECT_TRUE(window.isMinimized());
    // The window is restored and activated again before Close, which acts on the active window.
    window.showNormal();
    activate(&window);
    menu->action(MainMenuCommand::close)->trigger();
    EXPECT_FALSE(window.isVisible());
}

// A window that only hides when asked to close, like the main window.
class HidingWindow final : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        // The close is ignored and the window only hides, so closing windows alone cannot end the
        // event loop.
        event->ignore();
        hide();
    }
};

TEST_F(WindowsTest, QuitEndsTheEventLoopEvenWithAWindowThatOnlyHides) {
    HidingWindow window;
    window.setLayout(new QVBoxLayout);
    window.show();
    QEventLoop loop;
    // Quit is triggered from inside the running loop, so it must end exec() itself.
    QTimer::singleShot(0, &loop, [this] { menu->action(MainMenuCommand::quit)->trigger(); });
    // A guard only: the quit ends the loop at once.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    // exec() returns 0 from the quit; only the guard timer would make it 1.
    EXPECT_EQ(loop.exec(), 0);
}

TEST_F(WindowsTest, AboutShowsTheProgramsVersion) {
    menu->action(MainMenuCommand::about)->trigger();
    AboutDialog* about = menu->aboutDialog();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "About Tembrel");
    EXPECT_TRUE(about->versionText().startsWith("Version ")) << about->versionText().toStdString();
    // The menu has no check-for-updates command, so action() gives nothing for it.
    EXPECT_FALSE(menu->action(MainMenuCommand::checkForUpdates));
    test::saveScreenshot(*about, "windows-about");
}

TEST(WindowsScreenshots, SetupAndShortcutsWindowsWithTheirMenuBars) {
    test::qtApplication();
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const test::SystemScheme system(scheme);
        WindowsRig windows;
        auto& rig = windows.rig;
        // The lambdas query the windows each time, because openSetupAction replaces the setup
        // window.
        const auto setupWindow = [&] { return windows.setupWindow(); };
        const auto shortcutsWindow = [&] { return windows.shortcutsWindow(); };
        const std::string suffix = scheme == ColorScheme::light ? "light" : "dark";
        ASSERT_TRUE(setupWindow());
        ASSERT_FALSE(windows.menuTitles(windows.menu->menuBarOf(setupWindow())).isEmpty());
        test::saveScreenshot(*setupWindow(), "windows-setup-welcome-" + suffix);
        rig.delegate->openSetupAction();
        // openSetupAction is used after the welcome screenshot, so the replacement opens at its
        // permissions step.
        test::saveScreenshot(*setupWindow(), "windows-setup-permissions-" + suffix);
        rig.delegate->showShortcutsWindow();
        test::saveScreenshot(*shortcutsWindow(), "windows-shortcuts-" + suffix);
    }
}

}  // namespace
}  // namespace tembrel
