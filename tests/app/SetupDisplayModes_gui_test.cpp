/*
 * Tests that the real DisplayModeController, reached through the delegate on first launch, only
 * stores a tray-mode choice made in the setup and applies it once the setup finishes. Every fake
 * shares one Desktop record, so the tests read the activation policy, main-window creation and
 * popover shows in one place. The fixture builds the controller on these fakes and the rig's
 * virtual-clock loop. It installs it in the shell before launching the delegate, and reads the
 * setup content through the recording window factory.
 */
#include <gtest/gtest.h>

#include "app/DisplayModeController.h"
#include "support/QtApplication.h"
#include "tests/app/DelegateRig.h"

namespace tembrel::setup_display_modes {
namespace {

// The desktop as the display modes see it, reduced to what these tests read:
// the activation policy, the tray icon, the main window and the popover.
struct Desktop {
    // Starts as regular, which the first test checks before the setup finishes; FakeApplication
    // reads and writes only this field.
    ActivationPolicy policy = ActivationPolicy::regular;
    // Set in FakeWindow's constructor, so it turns true when a main window is built, shown or not;
    // the tray tests use it to show that no main window was ever made.
    bool mainWindowMade = false;
    bool mainWindowShown = false;
    // Counts every show call, summed over every popover made.
    int popoversShown = 0;
};

// Visibility and key status both mirror mainWindowShown, so showing or ordering out flips both at
// once.
struct FakeWindow final : ShellWindow {
    Desktop& d;
    explicit FakeWindow(Desktop& desktop) : d(desktop) { d.mainWindowMade = true; }
    bool isVisible() const override { return d.mainWindowShown; }
    bool isKey() const override { return d.mainWindowShown; }
    void makeKeyAndOrderFront() override { d.mainWindowShown = true; }
    void orderOut() override { d.mainWindowShown = false; }
};

// shown belongs to this popover, while popoversShown in Desktop is shared; close clears only the
// own flag.
struct FakePopover final : ShellPopover {
    Desktop& d;
    bool shown = false;
    explicit FakePopover(Desktop& desktop) : d(desktop) {}
    bool isShown() const override { return shown; }
    // A fixed 400 content height, against the fixed 1000 screen height from FakeApplication, gives
    // popover sizing constant inputs.
    double preferredContentHeight() const override { return 400; }
    void setPreferredContentSize(double, double) override {}
    void show(std::optional<QRect>) override {
        shown = true;
        ++d.popoversShown;
    }
    void close() override { shown = false; }
};

struct FakeViews final : DisplayViews {
    Desktop& d;
    explicit FakeViews(Desktop& desktop) : d(desktop) {}
    std::unique_ptr<ShellWindow> makeMainWindow() override { return std::make_unique<FakeWindow>(d); }
    // The height and the resize callback are ignored.
    std::unique_ptr<ShellPopover> makePopover(double, std::function<void(double)>) override {
        return std::make_unique<FakePopover>(d);
    }
    void recordOpen() override {}
};

struct FakeApplication final : ApplicationShell {
    Desktop& d;
    explicit FakeApplication(Desktop& desktop) : d(desktop) {}
    void setActivationPolicy(ActivationPolicy policy) override { d.policy = policy; }
    ActivationPolicy activationPolicy() const override { return d.policy; }
    void activateIgnoringOtherApps() override {}
    // Always 1000, whatever rectangle is passed.
    std::optional<double> visibleScreenHeight(std::optional<QRect>) const override { return 1000; }
    std::int64_t ownProcessId() const override { return 99; }
};

struct FakeStatusItem final : StatusItem {
    bool shown = false;
    void setImage(const QIcon&, bool) override {}
    void setToolTip(const QString&) override {}
    void setVisible(bool visible) override { shown = visible; }
    bool isVisible() const override { return shown; }
    // A fixed 24 by 24 rectangle at x 1200, so any code asking for the icon's position gets one.
    std::optional<QRect> geometry() const override { return QRect(1200, 0, 24, 24); }
};

struct FakeTray final : StatusItemProvider {
    bool isAvailable() const override { return true; }
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<FakeStatusItem>(); }
};

// Returned by every watcher below, which drop their callbacks, so no dismissal event ever fires.
struct NoMonitor final : DismissMonitor {};

struct QuietDesktopEvents final : DismissSources {
    std::unique_ptr<DismissMonitor> watchClicksOutside(std::function<void(QPoint)>) override {
        return std::make_unique<NoMonitor>();
    }
    std::unique_ptr<DismissMonitor> watchApplicationInactive(std::function<void()>) override {
        return std::make_unique<NoMonitor>();
    }
    std::unique_ptr<DismissMonitor> watchDesktopChanges(std::function<void()>) override {
        return std::make_unique<NoMonitor>();
    }
    std::unique_ptr<DismissMonitor> watchWindowActivations(std::function<void(std::optional<std::int64_t>)>) override {
        return std::make_unique<NoMonitor>();
    }
};

// The delegate launched for the first time, with the real display modes on
// fakes and the recording setup and shortcuts windows, on the virtual clock.
struct SetupInTrayMode : ::testing::Test {
    Desktop desktop;
    test::DelegateRig rig;
    std::shared_ptr<DisplayModeController> display;

    // The display controller must be in the shell before launch, since the delegate picks up its
    // display mode while launching.
    void SetUp() override {
        test::qtApplication();
        display = DisplayModeController::create(
            {std::make_shared<FakeViews>(desktop), std::make_shared<FakeApplication>(desktop),
             std::make_shared<FakeTray>(), std::make_shared<QuietDesktopEvents>(),
             [] { return MenuBarIconStyle::generic; }},
            rig.vt.loop);
        rig.shell.displayMode = display;
        rig.launch();
    }
    const SetupWindowContent& setup() {
        // Assumes the rig's window factory is a RecordingShellWindowFactory; lastSetup gives the
        // most recently built setup, so after the setup is opened again it refers to the new one.
        return static_cast<RecordingShellWindowFactory&>(*rig.shell.windows).lastSetup();
    }
    bool setupShown() {
        return static_cast<RecordingAuxiliaryWindow&>(*rig.delegate->setupWindow()).isShown();
    }
};

TEST_F(SetupInTrayMode, FinishingInstallsTheTrayIconAndDropsTheTaskbarEntry) {
    EXPECT_EQ(desktop.policy, ActivationPolicy::regular);
    setup().setDisplayMode(AppDisplayMode::menuBar);
    // A second of virtual time lets any deferred work run, so the checks below show the choice was
    // not applied later either.
    rig.vt.advance(1.0);
    // Stored at once, not applied: the taskbar entry and the setup stay.
    EXPECT_EQ(rig.defaults.textValue(AppDelegate::displayModeKey), "menuBar");
    EXPECT_EQ(desktop.policy, ActivationPolicy::regular);
    EXPECT_FALSE(display->statusItem());
    EXPECT_TRUE(setupShown());

    // Finishing closes the setup, switches to the accessory policy and creates a visible tray
    // icon, still without a main window.
    setup().onFinish();
    EXPECT_FALSE(setupShown());
    EXPECT_EQ(desktop.policy, ActivationPolicy::accessory);
    ASSERT_TRUE(display->statusItem());
    EXPECT_TRUE(display->statusItem()->isVisible());
    EXPECT_FALSE(desktop.mainWindowMade);
}

TEST_F(SetupInTrayMode, EditPermissionsGivesATaskbarEntryUntilTheSetupFinishesAgain) {
    setup().setDisplayMode(AppDisplayMode::menuBar);
    setup().onFinish();
    ASSERT_EQ(desktop.policy, ActivationPolicy::accessory);

    // Opening the setup again starts it at permissions and brings back the regular policy while
    // the tray mode stays stored.
    rig.delegate->openSetupAction();
    EXPECT_TRUE(setup().startAtPermissions);
    EXPECT_EQ(desktop.policy, ActivationPolicy::regular);
    EXPECT_TRUE(display->statusItem());  // the tray icon stays meanwhile

    setup().onFinish();
    EXPECT_EQ(desktop.policy, ActivationPolicy::accessory);
    EXPECT_FALSE(desktop.mainWindowMade);
}

TEST_F(SetupInTrayMode, OpeningTheShortcutsWindowClosesTheOpenPopoverFirst) {
    setup().setDisplayMode(AppDisplayMode::menuBar);
    setup().onFinish();
    // Activating the tray icon opens the popover, which the shortcuts window must then replace.
    display->statusItem()->onActivated();
    ASSERT_TRUE(display->popover());
    ASSERT_TRUE(display->popover()->isShown());

    rig.delegate->showShortcutsWindow();
    // Both the popover and its dismiss monitors are gone, not just hidden.
    EXPECT_FALSE(display->popover());
    EXPECT_EQ(display->dismissMonitorCount(), 0u);
    EXPECT_TRUE(static_cast<RecordingAuxiliaryWindow&>(*rig.delegate->shortcutsWindow()).isShown());
}

}  // namespace
}  // namespace tembrel::setup_display_modes
