// The tray popover with the program's own views, main menu and windows on a
// private X server: clicks and keys made through the server reach its
// widgets as a user's do, so whatever the popover does from inside its own
// event delivery happens as it does on a desktop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/DeferredDisplayViews.h"
#include "app/DisplayModeController.h"
#include "app/QtApplicationShell.h"
#include "app/QtDismissSources.h"
#include "platform/audio/sim/SimulatedCaptureAccess.h"
#include "platform/desktop/X11DesktopWatcher.h"
#include "support/XcbApplication.h"
#include "tests/app/DelegateRig.h"
#include "tests/app/WidgetShell.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/StyledText.h"
#include "ui/common/prompt/ThemedPromptView.h"
#include "ui/root/MenuBarView.h"
#include "ui/root/SettingsButton.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/setup/SetupPieces.h"
#include "ui/shell/DelegateSettingsPanel.h"
#include "ui/shell/PopoverWindow.h"
#include "ui/shell/WidgetDisplayViews.h"
#include "ui/windows/QtAuxiliaryWindow.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtShellWindowFactory.h"

// Last: it brings Xlib, whose macros would break the headers above.
#include "support/XTestInput.h"

namespace tembrel {
namespace {

// The tray icon where a test puts it: at the top right unless said.
struct FixedTrayIcon final : StatusItem {
    explicit FixedTrayIcon(std::shared_ptr<QRect> at) : place(std::move(at)) {}
    std::shared_ptr<QRect> place;
    bool shown = false;
    void setImage(const QIcon&, bool) override {}
    void setToolTip(const QString&) override {}
    void setVisible(bool visible) override { shown = visible; }
    bool isVisible() const override { return shown; }
    std::optional<QRect> geometry() const override { return *place; }
};

struct FixedTray final : StatusItemProvider {
    std::shared_ptr<QRect> place = std::make_shared<QRect>(1240, 0, 24, 24);
    bool isAvailable() const override { return true; }
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<FixedTrayIcon>(place); }
};

// The delegate in tray mode, set up, wired as the program wires it: the
// display modes with the real popover and its settings panel, the real
// main menu and windows, the X server's clicks outside.
struct PopoverShell : ::testing::Test {
    QApplication& app = test::xcbApplication();
    test::DelegateRig rig;
    test::WidgetShell widgets;
    std::shared_ptr<QtMainMenu>& menu = widgets.menu;
    std::shared_ptr<DeferredDisplayViews>& views = widgets.views;
    std::shared_ptr<QtApplicationShell>& application = widgets.application;
    std::shared_ptr<DisplayModeController>& controller = widgets.controller;
    std::shared_ptr<const PermissionSources>& permissions = widgets.permissions;
    std::shared_ptr<FixedTray> tray = std::make_shared<FixedTray>();

    PopoverShell() {
        rig.defaults.setBool(AppDelegate::setupCompleteKey, true);
        rig.defaults.setText(AppDelegate::displayModeKey, "menuBar");
        widgets.create(rig, tray);
        rig.launch();
    }
    ~PopoverShell() override {
        controller->closePopover();
        for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rig.delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs Qt's events and the program's loop until the condition holds (a guard, not a wait).
    bool runUntil(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            rig.vt.runUntilIdle();
        }
        return condition();
    }
    // Shown in an exposed window, its middle not clipped away by a scrolling parent.
    static bool onScreen(const QWidget* widget) {
        if (!widget || !widget->isVisible() || !widget->window()->windowHandle() ||
            !widget->window()->windowHandle()->isExposed())
            return false;
        const QPoint middle = widget->mapToGlobal(widget->rect().center());
        for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (!QRect(w->mapToGlobal(QPoint()), w->size()).contains(middle)) return false;
        return true;
    }
    // Clicks the middle of a widget where the X server shows its window now.
    static void click(const QWidget* widget) {
        const QWidget* window = widget->window();
        const QPointF centre = QPointF(widget->mapTo(window, widget->rect().center())) * window->devicePixelRatioF();
        test::clickInWindowOnX(window->winId(), qRound(centre.x()), qRound(centre.y()));
    }

    // Opens the popover as the tray icon's click does, once it has the keyboard.
    PopoverWindow* openPopover() {
        controller->toggleMenuBarPopover();
        PopoverWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popover = qobject_cast<PopoverWindow*>(widget); popover && popover->isVisible()) window = popover;
        if (!window || !runUntil([&] { return onScreen(window) && window->isActiveWindow(); })) return nullptr;
        return window;
    }
    // The whole screen as the X server shows it, when TEMBREL_SCREENSHOTS names a folder.
    static void saveScreen(const std::string& name) {
        const char* folder = std::getenv("TEMBREL_SCREENSHOTS");
        if (!folder || !*folder) return;
        QDir().mkpath(QString::fromUtf8(folder));
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(QString::fromUtf8(folder)).filePath(QString::fromStdString(name) + ".png"));
    }
    QWidget* shortcutsWindow() const {
        const auto& window = rig.delegate->shortcutsWindow();
        return window ? static_cast<QtAuxiliaryWindow&>(*window).window() : nullptr;
    }
};

TEST_F(PopoverShell, KeyboardShortcutsInTheSettingsOfTheOpenPopoverClosesItAndOpensTheWindow) {
    QPointer<PopoverWindow> popover = openPopover();
    ASSERT_TRUE(popover) << "the popover never came up with the keyboard";
    auto* gear = popover->findChild<SettingsButton*>();
    ASSERT_TRUE(onScreen(gear));

    click(gear);
    ASSERT_TRUE(runUntil([&] { return onScreen(gear->popover()); })) << "the settings did not open";
    auto* panel = gear->popover()->findChild<SettingsPanel*>();
    ASSERT_TRUE(panel);
    QAbstractButton* shortcuts = panel->shortcutsButton();
    // Further down the panel's column: scrolled to, as the user would.
    auto* column = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(column);
    column->ensureWidgetVisible(shortcuts);
    ASSERT_TRUE(runUntil([&] { return onScreen(shortcuts); }));

    // The click's handler closes the popover while Qt still delivers the
    // click to the button inside it.
    click(shortcuts);
    ASSERT_TRUE(runUntil([&] { return onScreen(shortcutsWindow()); })) << "no shortcuts window";
    EXPECT_EQ(controller->popover(), nullptr);
    EXPECT_TRUE(!popover || !popover->isVisible()) << "the popover stayed on screen";
    EXPECT_TRUE(runUntil([&] { return popover.isNull(); })) << "the closed popover was never released";
}

TEST_F(PopoverShell, CtrlCommaInThePopoverOpensTheShortcutsWindowBeforeAnyFramedWindowExists) {
    QPointer<PopoverWindow> popover = openPopover();
    ASSERT_TRUE(popover) << "the popover never came up with the keyboard";
    ASSERT_EQ(controller->mainWindow(), nullptr);
    ASSERT_EQ(rig.delegate->setupWindow(), nullptr);

    test::typeOnX({XK_Control_L}, XK_comma);
    ASSERT_TRUE(runUntil([&] { return onScreen(shortcutsWindow()); })) << "Ctrl+, did nothing";
    EXPECT_EQ(controller->popover(), nullptr) << "the popover closes first";
    EXPECT_TRUE(runUntil([&] { return popover.isNull(); }));
}

TEST_F(PopoverShell, CtrlQInThePopoverQuits) {
    ASSERT_TRUE(openPopover()) << "the popover never came up with the keyboard";
    QTimer::singleShot(0, &app, [] { test::typeOnX({XK_Control_L}, XK_q); });
    // A guard only: the quit ends the loop as soon as the key arrives.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    // The application's own loop, which the quit ends: unlike a loop of the
    // test's, it leaves no quit pending for the loops of later tests.
    EXPECT_EQ(QCoreApplication::exec(), 0) << "Ctrl+Q did nothing";
}


// The popover above a tray at the bottom of the screen: the settings panel
// opened from its gear lies on the screen's usable area whole, its end (the
// version line) within reach, never off the bottom.
TEST_F(PopoverShell, SettingsFromAPopoverAboveABottomTrayStayOnTheScreen) {
    *tray->place = QRect(1240, 776, 24, 24);
    QPointer<PopoverWindow> popover = openPopover();
    ASSERT_TRUE(popover) << "the popover never came up with the keyboard";
    const QRect area = popover->screen()->availableGeometry();
    ASSERT_EQ(area, QRect(0, 0, 1280, 800));
    EXPECT_LT(popover->frameGeometry().bottom(), tray->place->top()) << "the popover stands above the tray";
    auto* gear = popover->findChild<SettingsButton*>();
    ASSERT_TRUE(onScreen(gear));

    click(gear);
    ASSERT_TRUE(runUntil([&] { return onScreen(gear->popover()); })) << "the settings did not open";
    QWidget* settings = gear->popover();
    const QRect frame = settings->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "the panel lies at " << frame.x() << "," << frame.y() << " "
                                      << frame.width() << "x" << frame.height();
    const QRect button(gear->mapToGlobal(QPoint(0, 0)), gear->size());
    EXPECT_FALSE(frame.intersects(button)) << "the panel leaves its gear in sight";
    auto* panel = settings->findChild<SettingsPanel*>();
    ASSERT_TRUE(panel);
    QWidget* version = nullptr;
    for (StyledText* text : panel->findChildren<StyledText*>())
        if (text->text() == panel->versionText()) version = text;
    ASSERT_TRUE(version);
    panel->findChild<QScrollArea*>()->ensureWidgetVisible(version);
    EXPECT_TRUE(runUntil([&] { return onScreen(version); })) << "the end of the panel is out of reach";
    saveScreen("settings-from-bottom-tray");
}

TEST_F(PopoverShell, EscapeClosesThePopover) {
    QPointer<PopoverWindow> popover = openPopover();
    ASSERT_TRUE(popover) << "the popover never came up with the keyboard";
    test::typeOnX({}, XK_Escape);
    EXPECT_TRUE(runUntil([&] { return !popover || !popover->isVisible(); })) << "Escape did nothing";
    EXPECT_TRUE(runUntil([&] { return controller->popover() == nullptr; })) << "the display modes still hold it";
    // The tray icon opens it again.
    EXPECT_TRUE(openPopover());
}

// "Restart Tembrel" that cannot restart (the program file is gone) says so in
// a notice in front of the popover, not only in the log.
TEST_F(PopoverShell, ARestartThatCannotHappenSaysSoWhereTheUserClicked) {
    int restarts = 0;
    views->setTarget(std::make_shared<WidgetDisplayViews>(
        rig.delegate, application, delegateSettingsPanelMaker(rig.delegate, permissions), [&] {
            ++restarts;
            return RestartOutcome{RestartOutcome::Kind::programGone, "/opt/tembrel/bin/tembrel"};
        }));
    QPointer<PopoverWindow> popover = openPopover();
    ASSERT_TRUE(popover) << "the popover never came up with the keyboard";
    auto* view = popover->findChild<MenuBarView*>();
    ASSERT_TRUE(view);
    QWidget* restart = view->restartButton();
    view->findChild<QScrollArea*>()->ensureWidgetVisible(restart);
    ASSERT_TRUE(runUntil([&] { return onScreen(restart); }));

    // The notice is modal: it is read and answered from inside its own loop.
    std::optional<ThemedPromptView::Texts> shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* notice = w->findChild<ThemedPromptView*>();
            if (!notice || !onScreen(notice->saveButton())) continue;
            shown = notice->texts();
            saveScreen("restart-notice");
            click(notice->saveButton());
            answer.stop();
        }
    });
    answer.start(50);
    click(restart);
    ASSERT_TRUE(runUntil([&] { return restarts == 1 && !answer.isActive(); })) << "no notice came up";
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Tembrel Can't Restart");
    EXPECT_NE(shown->message.find("/opt/tembrel/bin/tembrel"), std::string::npos) << shown->message;
    EXPECT_TRUE(runUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<ThemedPromptView*>()) return false;
        return true;
    })) << "the notice stayed";
}

}  // namespace
}  // namespace tembrel
