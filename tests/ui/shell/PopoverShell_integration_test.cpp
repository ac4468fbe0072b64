// The tray popover with the program's own views, main menu and windows on a
// private X server: clicks and keys made through the server reach its
// widgets as a user's do, so whatever the popover does from inside its own
// event delivery happens as it does on a desktop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>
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

class GrantedListening final : public ListenEventAccess {
public:
    bool preflight() const override { return true; }
    void request() override {}
};

// The tray icon is not what these tests look at: one at the top right.
struct FixedTrayIcon final : StatusItem {
    bool shown = false;
    void setImage(const QIcon&, bool) override {}
    void setToolTip(const QString&) override {}
    void setVisible(bool visible) override { shown = visible; }
    bool isVisible() const override { return shown; }
    std::optional<QRect> geometry() const override { return QRect(1240, 0, 24, 24); }
};

struct FixedTray final : StatusItemProvider {
    bool isAvailable() const override { return true; }
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<FixedTrayIcon>(); }
};

// The delegate in tray mode, set up, wired as the program wires it: the
// display modes with the real popover and its settings panel, the real
// main menu and windows, the X server's clicks outside.
struct PopoverShell : ::testing::Test {
    QApplication& app = test::xcbApplication();
    test::DelegateRig rig;
    std::shared_ptr<QtMainMenu> menu = std::make_shared<QtMainMenu>();
    std::shared_ptr<DeferredDisplayViews> views = std::make_shared<DeferredDisplayViews>();
    std::shared_ptr<QtApplicationShell> application = std::make_shared<QtApplicationShell>();
    std::shared_ptr<DisplayModeController> controller;

    PopoverShell() {
        rig.defaults.setBool(AppDelegate::setupCompleteKey, true);
        rig.defaults.setText(AppDelegate::displayModeKey, "menuBar");
        std::shared_ptr<X11DesktopWatcher> watcher = X11DesktopWatcher::open();
        controller = DisplayModeController::create(
            {views, application, std::make_shared<FixedTray>(), std::make_shared<QtDismissSources>(watcher),
             [] { return MenuBarIconStyle::branded; }},
            rig.vt.loop);
        const auto permissions = std::make_shared<const PermissionSources>(
            PermissionSources{std::make_shared<SimulatedCaptureAccess>(), std::make_shared<GrantedListening>()});
        rig.shell.mainMenu = menu;
        rig.shell.windows = std::make_shared<QtShellWindowFactory>(*permissions, menu);
        rig.shell.displayMode = controller;
        rig.create();
        views->setTarget(std::make_shared<WidgetDisplayViews>(rig.delegate, application,
                                                              delegateSettingsPanelMaker(rig.delegate, permissions)));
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
    // Clicks the middle of a widget where the X server shows it.
    static void click(const QWidget* widget) {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        test::clickOnX(centre.x(), centre.y());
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
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] { test::typeOnX({XK_Control_L}, XK_q); });
    // A guard only: the quit ends the loop as soon as the key arrives.
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0) << "Ctrl+Q did nothing";
}

}  // namespace
}  // namespace tembrel
