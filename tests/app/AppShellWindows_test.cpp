/*
 * Tests how AppDelegate handles the setup window, the shortcuts window and the main menu, all
 * driven through DelegateRig, whose shell parts record every call into one journal. The FirstRun
 * fixture launches the delegate and then marks the journal's length. since() returns only the
 * entries after that mark, so each test checks just the steps its own actions caused. Window
 * entries carry the factory's running count, so "setupWindow 2" is the second window it made. The
 * menu tests check the update item both without and with an update controller.
 */
#include <gtest/gtest.h>

#include "app/appearance/AppIconManager.h"
#include "tests/app/DelegateRig.h"

namespace tembrel {
namespace {

using Entries = std::vector<std::string>;
using test::DelegateRig;

// The rig's shell is built by recordingShellParts, and this downcast lets tests read the content
// handed to each window it made.
RecordingShellWindowFactory& windowsOf(DelegateRig& rig) {
    return static_cast<RecordingShellWindowFactory&>(*rig.shell.windows);
}

RecordingMainMenu& menuOf(DelegateRig& rig) { return static_cast<RecordingMainMenu&>(*rig.shell.mainMenu); }

// Launched with the setup not finished: the setup window is shown.
struct FirstRun : ::testing::Test {
    DelegateRig rig;
    // Journal length at the mark; entries before it, including the whole launch, are left out of
    // since().
    std::size_t mark = 0;

    void SetUp() override {
        rig.launch();
        mark = rig.journal->entries().size();
    }
    Entries since() const { return rig.entriesSince(mark); }
    void resetMark() { mark = rig.journal->entries().size(); }
    // Content of the setup window made most recently, so after a reopen it refers to the new
    // window.
    const SetupWindowContent& setup() { return windowsOf(rig).lastSetup(); }
};

TEST_F(FirstRun, TrayChosenInTheSetupIsStoredAtOnceAndAppliedWhenTheSetupFinishes) {
    ASSERT_TRUE(rig.delegate->setupWindow());
    EXPECT_FALSE(setup().startAtPermissions);
    EXPECT_EQ(setup().getDisplayMode(), AppDisplayMode::window);

    setup().setDisplayMode(AppDisplayMode::menuBar);
    // Advancing virtual time runs any deferred work, which shows that the choice is stored but
    // still not applied.
    rig.vt.advance(1.0);
    EXPECT_EQ(rig.defaults.textValue(AppDelegate::displayModeKey), "menuBar");
    EXPECT_EQ(setup().getDisplayMode(), AppDisplayMode::menuBar);
    // Not applied: the setup window and the taskbar entry stay.
    EXPECT_TRUE(since().empty()) << since().front();
    EXPECT_TRUE(static_cast<RecordingAuxiliaryWindow&>(*rig.delegate->setupWindow()).isShown());

    setup().onFinish();
    EXPECT_EQ(rig.defaults.boolValue(AppDelegate::setupCompleteKey), true);
    // The window closes first and the mode is applied after it, both synchronously inside
    // onFinish.
    EXPECT_EQ(since(), (Entries{"setupWindow 1.close", "displayMode.apply menuBar"}));
    // The field keeps the closed window until the next showing.
    EXPECT_TRUE(rig.delegate->setupWindow());
}

TEST_F(FirstRun, ChoosingTheModeItAlreadyHasStoresNothing) {
    setup().setDisplayMode(AppDisplayMode::window);
    rig.vt.runUntilIdle();
    // Choosing the mode already in use writes no key at all, so textValue has nothing to return.
    EXPECT_FALSE(rig.defaults.textValue(AppDelegate::displayModeKey));
    EXPECT_TRUE(since().empty());
}

TEST_F(FirstRun, ClosingTheSetupWindowLeavesTheSetupUnfinished) {
    // Closed through the window itself rather than through onFinish, which is why setupComplete
    // stays unset.
    rig.delegate->setupWindow()->close();
    rig.vt.advance(1.0);
    EXPECT_FALSE(rig.defaults.boolValue(AppDelegate::setupCompleteKey));
    // Nothing else: no mode applied, the taskbar entry kept.
    EXPECT_EQ(since(), (Entries{"setupWindow 1.close"}));
}

TEST_F(FirstRun, EditPermissionsShowsANewSetupAtThePermissionsStepAndClosesTheOldOne) {
    setup().onFinish();
    resetMark();
    // Reopening after the setup is finished closes window 1 and makes window 2 at the permissions
    // step. The activation policy is set to regular before the new window is shown.
    rig.delegate->openSetupAction();
    EXPECT_EQ(since(), (Entries{"setupWindow 1.close", "setupWindow 2.make permissions", "activationPolicy regular",
                                "setupWindow 2.show"}));
    EXPECT_TRUE(setup().startAtPermissions);

    // Opened again while shown: the shown one closes first.
    resetMark();
    rig.delegate->openSetupAction();
    EXPECT_EQ(since(), (Entries{"setupWindow 2.close", "setupWindow 3.make permissions", "activationPolicy regular",
                                "setupWindow 3.show"}));
}

TEST_F(FirstRun, InAReopenedSetupAModeIsAppliedOnTheNextTurnAndTheWindowStays) {
    setup().onFinish();
    rig.delegate->openSetupAction();
    resetMark();
    setup().setDisplayMode(AppDisplayMode::menuBar);
    // In a reopened setup, the choice is not applied synchronously; nothing is journaled until the
    // loop runs.
    EXPECT_TRUE(since().empty());
    rig.vt.runUntilIdle();
    EXPECT_EQ(since(), (Entries{"displayMode.apply menuBar"}));
    EXPECT_TRUE(static_cast<RecordingAuxiliaryWindow&>(*rig.delegate->setupWindow()).isShown());

    // Finishing again closes the window and applies the mode once more.
    resetMark();
    setup().onFinish();
    EXPECT_EQ(since(), (Entries{"setupWindow 2.close", "displayMode.apply menuBar"}));
}

TEST_F(FirstRun, TheFinishCallbackDoesNothingOnceTheDelegateIsGone) {
    // These are copies of the callbacks, and they outlive the delegate. The expired() check below
    // shows that they do not keep it alive.
    const std::function<void()> finish = setup().onFinish;
    const std::function<void(AppDisplayMode)> choose = setup().setDisplayMode;
    std::weak_ptr<AppDelegate> weak = rig.delegate;
    rig.delegate.reset();
    ASSERT_TRUE(weak.expired());
    resetMark();
    finish();
    choose(AppDisplayMode::menuBar);
    // Running the loop also covers any apply that the mode choice would defer to a later turn.
    rig.vt.runUntilIdle();
    EXPECT_FALSE(rig.defaults.boolValue(AppDelegate::setupCompleteKey));
    EXPECT_FALSE(rig.defaults.textValue(AppDelegate::displayModeKey));
    EXPECT_TRUE(since().empty());
}

TEST_F(FirstRun, TheShortcutsWindowIsMadeOnceWithTheThemeOfItsFirstShowingAfterThePopoverCloses) {
    // The theme is set before the first showing, so the window is made with green. It is number 2
    // because the setup window was number 1.
    rig.delegate->appIconManager()->setCurrentTheme(AppIconTheme::green);
    resetMark();
    rig.delegate->showShortcutsWindow();
    EXPECT_EQ(since(), (Entries{"popover.close", "shortcutsWindow 2.make green", "shortcutsWindow 2.show"}));
    // The window's content points at the delegate's own hot-key manager and settings instances.
    EXPECT_EQ(windowsOf(rig).lastShortcuts().hotKeys, &rig.delegate->services().hotKeys());
    EXPECT_EQ(windowsOf(rig).lastShortcuts().settings, &rig.delegate->services().settings());
    const auto first = rig.delegate->shortcutsWindow();

    // A later theme does not recolour it; closing only hides it.
    rig.delegate->appIconManager()->setCurrentTheme(AppIconTheme::red);
    first->close();
    resetMark();
    // Shown again through the menu action without a new make entry: the same window object, still
    // green.
    rig.delegate->shortcutsMenuAction();
    EXPECT_EQ(since(), (Entries{"popover.close", "shortcutsWindow 2.show"}));
    EXPECT_EQ(rig.delegate->shortcutsWindow(), first);
    EXPECT_EQ(windowsOf(rig).lastShortcuts().theme, AppIconTheme::green);
}

TEST_F(FirstRun, TheMainMenuIsBuiltFirstAtLaunchAndItsItemsReachTheDelegate) {
    // The launch's first step, without update checks on Linux.
    const Entries& all = rig.journal->entries();
    // Builds only happen at launch, so finding the entry anywhere in the full journal locates the
    // launch's menu build.
    const auto built = std::find(all.begin(), all.end(), "mainMenu.build");
    ASSERT_NE(built, all.end());
    EXPECT_EQ(*(built - 1), "create processTapManager");
    // The rig's default updater is built with no arguments, and the menu does not offer updates in
    // that case.
    EXPECT_FALSE(menuOf(rig).actions().updatesAvailable);

    menuOf(rig).actions().showShortcuts();
    // Blue is the theme the delegate has at launch in this rig when no theme has been set.
    EXPECT_EQ(since(), (Entries{"popover.close", "shortcutsWindow 2.make blue", "shortcutsWindow 2.show"}));
    // Without an update controller the item does nothing.
    resetMark();
    menuOf(rig).actions().checkForUpdates();
    EXPECT_TRUE(since().empty());
}

// Counts each checkForUpdates call into an int owned by the test. It reports automatic checks as
// off and ignores requests to change them.
class CountingUpdaterController final : public UpdaterController {
public:
    explicit CountingUpdaterController(int& checks) : checks_(checks) {}
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    void checkForUpdates() override { ++checks_; }

private:
    // A reference: the test declares the counter before the rig, so the rig, and the controller
    // with it, is destroyed first.
    int& checks_;
};

TEST(AppShellMenu, WithUpdateChecksTheMenuOffersThemAndTheItemAsksTheController) {
    int checks = 0;
    DelegateRig rig;
    // Must be set before launch, because the updater maker calls this when the services are first
    // built.
    rig.makeUpdater = [&checks] {
        // The bundle holds both a feed URL and a public key. With these, the manager's factory is
        // called and returns the counting controller.
        const BundleInfo bundle(PreferenceDictionary{{BundleInfo::updateFeedURLKey, PreferenceValue(std::string("https://updates.example/feed"))},
                                                     {BundleInfo::updatePublicKeyKey, PreferenceValue(std::string("key"))}});
        return std::make_shared<UpdaterManager>(bundle, [&checks](const std::string&, const std::string&) {
            return std::make_unique<CountingUpdaterController>(checks);
        });
    };
    rig.launch();
    // With a controller present, the menu marks updates as available and its item forwards to
    // checkForUpdates.
    ASSERT_TRUE(rig.delegate->services().updater().isAvailable().value());
    const auto& menu = static_cast<RecordingMainMenu&>(*rig.shell.mainMenu);
    EXPECT_TRUE(menu.actions().updatesAvailable);
    menu.actions().checkForUpdates();
    EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace tembrel
