/*
 * Runs MainWindow and PopoverWindow under a Qt application with views from RootRig and a
 * FixedApplication whose activation policy the test sets. The main window test checks its title,
 * its 500x720 size centred on the usable screen area, a close that only hides it, and a visualizer
 * that listens only while the window is visible. It also checks a restore from the minimized state
 * that keeps a maximized window maximized. The popover test checks a frameless tool window,
 * content sizes rounded up to whole pixels, and placement inside the usable area below an icon, or
 * at the pointer when there is none.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "support/QtApplication.h"
#include "ui/header/EqualizerView.h"
#include "ui/root/MainWindowView.h"
#include "ui/root/MenuBarView.h"
#include "ui/root/RootRig.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PopoverWindow.h"

namespace tembrel {
namespace {

// The application as the windows see it, with a policy the test sets.
struct FixedApplication final : ApplicationShell {
    ActivationPolicy policy = ActivationPolicy::regular;
    void setActivationPolicy(ActivationPolicy p) override { policy = p; }
    ActivationPolicy activationPolicy() const override { return policy; }
    void activateIgnoringOtherApps() override {}
    // Reports no screen height, so the windows must size themselves without one.
    std::optional<double> visibleScreenHeight(std::optional<QRect>) const override { return std::nullopt; }
    std::int64_t ownProcessId() const override { return 1; }
};

TEST(ShellMainWindow, TitledCentredAtItsSizeAndClosingOnlyHidesIt) {
    test::qtApplication();
    test::RootRig rig;
    auto* view = new MainWindowView(rig.inputs(), rig.levels);
    MainWindow window(view, std::make_shared<FixedApplication>());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tembrel"));
    EXPECT_EQ(window.size(), QSize(500, 720));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center().x(), available.center().x());
    EXPECT_NEAR(window.geometry().center().y(), available.center().y(), 1);
    EXPECT_FALSE(window.isVisible());

    window.makeKeyAndOrderFront();
    // Lets the queued show work run before visibility is checked.
    test::runTurns();
    EXPECT_TRUE(window.isVisible());
    // The level visualizer follows the meter only while it can be seen.
    EXPECT_TRUE(view->visualizer()->isListening());

    // The close event is sent directly; an ignored event means the window refused to close and was
    // only hidden.
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted()) << "the window is kept, not closed";
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(view->visualizer()->isListening());
    // A level played while hidden must not start the visualizer's animation.
    rig.play(0.8f);
    EXPECT_FALSE(view->visualizer()->isAnimating()) << "nothing animates in a hidden window";

    window.makeKeyAndOrderFront();
    test::runTurns();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(view->visualizer()->isListening());

    // Brought forward from the taskbar: restored, and kept maximized when it was.
    for (const Qt::WindowStates before : {Qt::WindowStates(Qt::WindowMinimized),
                                          Qt::WindowStates(Qt::WindowMinimized | Qt::WindowMaximized)}) {
        // Covers a plain minimized window and one that was maximized before being minimized.
        window.setWindowState(before);
        window.makeKeyAndOrderFront();
        test::runTurns();
        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(window.isMaximized(), before.testFlag(Qt::WindowMaximized));
        EXPECT_TRUE(window.isVisible());
    }
    window.setWindowState(Qt::WindowNoState);
    window.orderOut();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(view->visualizer()->isListening());
}

TEST(ShellPopover, AFramelessToolWindowNotAPopupSizedAndPlacedOnTheScreen) {
    test::qtApplication();
    test::RootRig rig;
    MenuBarView::Options options;
    options.maxHeight = 640;
    PopoverWindow popover(new MenuBarView(rig.inputs(), options));
    const Qt::WindowFlags flags = popover.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    // Only the window type bits are compared, so other flags such as the frameless hint do not
    // affect the check.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "a popup would close when a prompt opens from it";

    // A height of 470.2 becomes a 471 pixel window, while the preferred height keeps its fraction.
    popover.setPreferredContentSize(360, 470.2);
    EXPECT_EQ(popover.size(), QSize(360, 471));
    EXPECT_DOUBLE_EQ(popover.preferredContentHeight(), 470.2);

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        std::optional<QRect> anchor;
    };
    const std::vector<Case> cases = {
        {"below an icon at the top right", QRect(available.right() - 30, available.top(), 24, 24)},
        {"an icon at the top left", QRect(available.left(), available.top(), 24, 24)},
        {"no icon: at the pointer", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty anchor places the popover at the pointer.
        popover.show(c.anchor);
        test::runTurns();
        EXPECT_TRUE(popover.isShown());
        EXPECT_TRUE(available.contains(popover.geometry())) << "inside the screen's usable area";
        if (c.anchor) {
            // Below the icon and overlapping it horizontally.
            EXPECT_GT(popover.geometry().top(), c.anchor->bottom());
            EXPECT_LT(popover.geometry().left(), c.anchor->right());
            EXPECT_GT(popover.geometry().right(), c.anchor->left());
        }
        // A new height while shown keeps it in place under the icon.
        popover.setPreferredContentSize(360, 300);
        EXPECT_TRUE(available.contains(popover.geometry()));
        popover.close();
        EXPECT_FALSE(popover.isShown());
        // Restores the first size so each case starts from the same height.
        popover.setPreferredContentSize(360, 470.2);
    }
}

}  // namespace
}  // namespace tembrel
