/*
 * Drives a real SettingsPanel widget through a shared test::SettingsRig, which supplies the
 * config, the stores, the fakes and a manual clock. The tests check that clicks, slider moves and
 * wheel turns land in the rig's stores, and that changes made elsewhere show up on the panel. Each
 * panel is built from rig.config(window), where true gives the window's variant and false the
 * popover's, and some tests edit the config before construction. Work that showing the panel
 * queues only runs after rig.time.runUntilIdle(), so tests that read permission or login state
 * call it after show().
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/appearance/AppImages.h"
#include "support/QtApplication.h"
#include "support/WheelEvents.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/StyledText.h"
#include "ui/common/ViewTheme.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/settings/SettingsPieces.h"
#include "ui/settings/model/SettingsRig.h"
#include "ui/setup/PrivacyNoticeView.h"
#include "ui/setup/SegmentedPicker.h"
#include "ui/setup/SetupPieces.h"
#include "ui/setup/SwitchToggle.h"

namespace tembrel {
namespace {

using E = SettingsEntry;

// The rig member is built before this constructor body asks for the Qt application, and each test
// gets a fresh rig, so no state carries over between tests.
struct PanelTest : ::testing::Test {
    PanelTest() { test::qtApplication(); }
    test::SettingsRig rig;
};

// A default QPoint is (0,0) and counts as null, so an explicit click at the top-left corner also
// lands at the centre of the widget.
void click(QWidget* w, QPoint at = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

// Both variants are checked: troubleshooting appears only in the window, the menu bar icon block
// and picker only in the popover, and neither offers updates when no updater is configured.
TEST_F(PanelTest, WindowAndPopoverShowTheirOwnBlocks) {
    for (bool window : {true, false}) {
        SettingsPanel panel(rig.config(window));
        const auto shown = panel.shownEntries();
        EXPECT_EQ(shown, panel.model().entries()) << window;
        // Comparing the count to 1 also catches a block listed twice.
        const bool hasTroubleshooting = std::count(shown.begin(), shown.end(), E::troubleshooting) == 1;
        const bool hasIcon = std::count(shown.begin(), shown.end(), E::menuBarIcon) == 1;
        EXPECT_EQ(hasTroubleshooting, window);
        EXPECT_EQ(hasIcon, !window);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), E::updates), 0) << "no update checks offered";
        EXPECT_EQ(panel.menuBarIconPicker() != nullptr, !window);
        EXPECT_EQ(panel.restartButton() != nullptr, window);
        EXPECT_EQ(panel.size(), QSize(300, 560));
        EXPECT_TRUE(panel.privacyNotice()->isCompact());
        EXPECT_EQ(panel.privacyNotice()->shownPoints().size(), 3u);
    }
}

// The factory lambda keeps a raw pointer to the FakeUpdater the manager ends up owning, so the
// test can see what the switch did to the controller.
TEST_F(PanelTest, UpdatesBlockFollowsTheUpdater) {
    test::FakeUpdater* fake = nullptr;
    const BundleInfo bundle(PreferenceDictionary{{"UpdateFeedURL", PreferenceValue("https://u.example.test/feed")},
                                                 {"UpdatePublicKey", PreferenceValue("key")}});
    UpdaterManager updater(bundle, [&](const std::string&, const std::string&) {
        auto controller = std::make_unique<test::FakeUpdater>();
        fake = controller.get();
        return std::unique_ptr<UpdaterController>(std::move(controller));
    });
    SettingsPanelConfig config = rig.config(true);
    config.updater = &updater;
    config.updateFeedURL = "https://u.example.test/feed";
    SettingsPanel panel(std::move(config));
    const auto shown = panel.shownEntries();
    EXPECT_EQ(shown, panel.model().entries());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), E::updates), 1);
    // The row must exist at all, because the block only appears once an updater is set in the
    // config.
    SettingsToggleRow* row = panel.toggleRow(SettingsToggle::checkUpdates);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->toggle()->isChecked());
    // The switch starts checked because the fake controller starts out automatic; clicking it
    // turns that off in the controller and in the switch alike.
    row->toggle()->click();
    EXPECT_FALSE(fake->automatic);
    EXPECT_FALSE(row->toggle()->isChecked());
}

TEST_F(PanelTest, DuckRowComesAndGoesWithTheSwitch) {
    SettingsPanel panel(rig.config(true));
    panel.show();
    SwitchToggle* duck = panel.toggleRow(SettingsToggle::lowerDuringCalls)->toggle();
    // The store is changed after the panel is built, so this shows the row follows the store
    // rather than only its starting value.
    rig.settings.setAutoDuckEnabled(false);
    EXPECT_FALSE(panel.duckLevelRow()->isVisible());
    // The level is stored while the row is hidden, and the row must show it once it appears.
    rig.settings.setDuckLevel(0.8f);
    click(duck);
    EXPECT_TRUE(rig.settings.autoDuckEnabled().value());
    EXPECT_TRUE(panel.duckLevelRow()->isVisible());
    EXPECT_EQ(panel.duckLevelText(), "80%") << "shows the stored level";
    // At 80% the slider sits at its maximum, and the next step shows its minimum stands for 10%.
    EXPECT_EQ(panel.duckLevelSlider()->value(), panel.duckLevelSlider()->maximum());
    // Dragging writes every step at once.
    panel.duckLevelSlider()->setValue(panel.duckLevelSlider()->minimum());
    EXPECT_EQ(rig.settings.duckLevel().value(), 0.1f);
    EXPECT_EQ(panel.duckLevelText(), "10%");
    // A raw slider value of 200 reads as 30%, the same position the NaN test expects for the
    // default level.
    panel.duckLevelSlider()->setValue(200);
    EXPECT_EQ(panel.duckLevelText(), "30%");
    click(duck);
    EXPECT_FALSE(panel.duckLevelRow()->isVisible());
}

// Scrolling the panel across the "Lower to" slider scrolls on and leaves the
// stored level alone.
TEST_F(PanelTest, WheelOverTheDuckSliderScrollsThePanel) {
    rig.settings.setAutoDuckEnabled(true);
    rig.settings.setDuckLevel(0.76f);
    SettingsPanel panel(rig.config(false));
    panel.show();
    auto* scroll = panel.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without a scroll range the wheel could not move the bar, and the check that the bar moved
    // would mean nothing.
    ASSERT_GT(bar->maximum(), 0);
    // Three turns, each after bringing the slider back into view with a 40 pixel margin, so the
    // wheel keeps landing on the slider and not beside it.
    for (int turn = 0; turn < 3; ++turn) {
        scroll->ensureWidgetVisible(panel.duckLevelSlider(), 0, 40);
        // Towards the end that has room left.
        const int notches = bar->value() > 0 ? 1 : -1;
        // The old position is kept to prove the wheel moved the panel and not the knob.
        const int scrolled = bar->value();
        test::turnWheelOver(*panel.duckLevelSlider(), notches);
        EXPECT_EQ(rig.settings.duckLevel().value(), 0.76f) << turn;
        EXPECT_NE(bar->value(), scrolled) << turn;
    }

    // A drag of the knob leaves the wheel to the panel all the same.
    QSlider* slider = panel.duckLevelSlider();
    scroll->ensureWidgetVisible(slider, 0, 40);
    // Pending layout and scroll events are handled first, so the drag starts where the knob is now
    // drawn.
    QCoreApplication::processEvents();
    test::dragKnob(*slider, -30);
    const float dragged = rig.settings.duckLevel().value();
    // This is an ASSERT because, if the drag did not change the level, the later check of an
    // unchanged level would prove nothing.
    ASSERT_LT(dragged, 0.76f) << "the drag did not move the level";
    const int notches = bar->value() > 0 ? 1 : -1;
    const int scrolled = bar->value();
    test::turnWheelOver(*slider, notches);
    EXPECT_EQ(rig.settings.duckLevel().value(), dragged);
    EXPECT_NE(bar->value(), scrolled);
}

TEST_F(PanelTest, ALevelThatIsNoNumberShowsTheDefault) {
    rig.settings.setAutoDuckEnabled(true);
    SettingsPanel panel(rig.config(true));
    // The store gets NaN after construction, so the panel has to handle a non-number arriving as a
    // change.
    rig.settings.setDuckLevel(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(panel.duckLevelText(), "30%");
    EXPECT_EQ(panel.duckLevelSlider()->value(), 200);
    // Showing the default must not write it back into the store.
    EXPECT_TRUE(std::isnan(rig.settings.duckLevel().value())) << "showing it writes nothing back";
}

TEST_F(PanelTest, MenuBarIconRestartsOnlyOnTheUsersPick) {
    rig.iconStyle->setStyle(MenuBarIconStyle::generic);
    SettingsPanel panel(rig.config(false));
    panel.show();
    SegmentedPicker* picker = panel.menuBarIconPicker();
    // Segment 1 is the generic style and segment 0 the branded one.
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_TRUE(picker->hasImage(0));
    EXPECT_TRUE(picker->hasImage(1));
    // A change made outside the panel moves the picker but restarts nothing; only a click on a
    // different segment restarts.
    rig.iconStyle->setStyle(MenuBarIconStyle::branded);  // from elsewhere
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(rig.restarts, 0);
    click(picker, picker->segmentRect(0).center());  // the same style again
    EXPECT_EQ(rig.restarts, 0);
    click(picker, picker->segmentRect(1).center());
    EXPECT_EQ(rig.iconStyle->style().value(), MenuBarIconStyle::generic);
    EXPECT_EQ(rig.restarts, 1);
}

TEST_F(PanelTest, ThemeSwatchesAndAppearance) {
    SettingsPanel panel(rig.config(true));
    panel.show();
    EXPECT_TRUE(panel.swatch(AppIconTheme::blue)->isCurrent());
    click(panel.swatch(AppIconTheme::green));
    EXPECT_EQ(rig.iconManager->currentTheme().value(), AppIconTheme::green);
    EXPECT_TRUE(panel.swatch(AppIconTheme::green)->isCurrent());
    EXPECT_FALSE(panel.swatch(AppIconTheme::blue)->isCurrent());
    // The shortcuts button takes its tint from the chosen theme's accent colour.
    EXPECT_EQ(tintOf(panel.shortcutsButton()), accentQColor(AppIconTheme::green));
    click(panel.swatch(AppIconTheme::green));
    // Clicking the current swatch again still sets the icon again, so the name is recorded twice.
    EXPECT_EQ(rig.icon->set, (std::vector<std::string>{"AppIcon-Green", "AppIcon-Green"}));

    SegmentedPicker* appearance = panel.appearancePicker();
    // Segment 2 stands for dark; setting light from outside moves the picker to segment 1.
    click(appearance, appearance->segmentRect(2).center());
    EXPECT_EQ(rig.appearance->mode().value(), AppearanceMode::dark);
    rig.appearance->setMode(AppearanceMode::light);
    EXPECT_EQ(appearance->currentIndex(), 1);
}

TEST_F(PanelTest, PermissionRowsAndLoginItemAreReadWhenShown) {
    // In this state the audio row reads "Not requested", and the rig's input state reads "Not
    // granted"; both use the same warning dot, which is kept as the reference colour.
    rig.capture->state = AudioCaptureAccessState::unknown;
    SettingsPanel panel(rig.config(false));
    EXPECT_EQ(panel.audioRow()->statusText(), "Not requested");
    EXPECT_EQ(panel.inputRow()->statusText(), "Not granted");
    const QColor orange = panel.audioRow()->dotColor();
    EXPECT_EQ(panel.inputRow()->dotColor(), orange);

    rig.capture->state = AudioCaptureAccessState::granted;
    rig.listen->observable = true;
    // Login is turned on in the service without the panel's knowledge, to show that showing the
    // panel reads the service again.
    rig.loginItems->current = LoginItemStatus::enabled;  // turned on elsewhere
    panel.show();
    EXPECT_EQ(panel.audioRow()->statusText(), "Not requested") << "the refresh runs on a later turn";
    rig.time.runUntilIdle();
    EXPECT_EQ(panel.audioRow()->statusText(), "Granted");
    EXPECT_EQ(panel.inputRow()->statusText(), "Granted");
    EXPECT_NE(panel.audioRow()->dotColor(), orange);
    EXPECT_EQ(panel.audioRow()->dotColor(), panel.inputRow()->dotColor());
    EXPECT_TRUE(panel.toggleRow(SettingsToggle::openAtLogin)->toggle()->isChecked());
    // Reading the login state on show must never register or unregister the item.
    EXPECT_TRUE(rig.loginItems->calls.empty());

    rig.capture->state = AudioCaptureAccessState::denied;
    panel.hide();
    // Hiding and showing again queues a fresh read, which picks up the denied state.
    panel.show();
    rig.time.runUntilIdle();
    EXPECT_EQ(panel.audioRow()->statusText(), "Denied");
    EXPECT_EQ(panel.audioRow()->dotColor(), orange);
}

TEST_F(PanelTest, SwitchesWriteTheirStores) {
    SettingsPanel panel(rig.config(true));
    panel.show();
    // Each switch is paired with a reader of the store it writes, so one loop checks every switch
    // both ways.
    const struct {
        SettingsToggle toggle;
        std::function<bool()> read;
    } cases[] = {
        {SettingsToggle::autoSwitch, [&] { return rig.devices->autoSwitchToBluetooth().value(); }},
        {SettingsToggle::openAtLogin, [&] { return rig.launchAtLogin->isEnabled().value(); }},
        {SettingsToggle::showSoundControls, [&] { return rig.settings.showSoundControls().value(); }},
        {SettingsToggle::scrollOnIcon, [&] { return rig.settings.scrollToAdjust().value(); }},
    };
    for (const auto& c : cases) {
        SwitchToggle* toggle = panel.toggleRow(c.toggle)->toggle();
        const bool before = c.read();
        EXPECT_EQ(toggle->isChecked(), before) << static_cast<int>(c.toggle);
        click(toggle);
        EXPECT_EQ(c.read(), !before) << static_cast<int>(c.toggle);
        EXPECT_EQ(toggle->isChecked(), !before) << static_cast<int>(c.toggle);
    }
    // Of these switches only open-at-login reaches the login service, and turning it on registers
    // the item once.
    EXPECT_EQ(rig.loginItems->calls, std::vector<std::string>{"register"});
}

TEST_F(PanelTest, ButtonsAndLinks) {
    SettingsPanel panel(rig.config(true));
    panel.show();
    click(panel.shortcutsButton());
    click(panel.editPermissionsButton());
    click(panel.restartButton());
    click(panel.quitButton());
    EXPECT_EQ(rig.shortcutsOpened, 1);
    EXPECT_EQ(rig.setupOpened, 1);
    EXPECT_EQ(rig.restarts, 1);
    EXPECT_EQ(rig.quits, 1);
    // The rig's config carries both addresses; the links open in order, donation first, then other
    // apps.
    ASSERT_EQ(panel.supportLinkButtons().size(), 2u);
    for (PlainTintButton* link : panel.supportLinkButtons()) click(link);
    EXPECT_EQ(rig.opened, (std::vector<std::string>{"https://example.test/donate", "https://example.test/apps"}));
    // Only the prefix is checked, because the version comes from the running bundle's info.
    EXPECT_TRUE(panel.versionText().startsWith("Version "));
}

TEST_F(PanelTest, LinksWithoutAnAddressAreHidden) {
    SettingsPanelConfig config = rig.config(false);
    // Clearing only the donation address leaves the other apps link, which is enough to keep the
    // support block.
    config.donationURL.clear();
    SettingsPanel panel(std::move(config));
    ASSERT_EQ(panel.supportLinkButtons().size(), 1u);
    EXPECT_EQ(panel.supportLinkButtons()[0]->text(), "Try our other apps →");
    const auto shown = panel.shownEntries();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), E::support), 1) << "one link is enough for the block";
}

TEST_F(PanelTest, WithoutAnyAddressTheSupportLineGoesWithItsLinks) {
    for (bool window : {true, false}) {
        SettingsPanelConfig none = rig.config(window);
        none.donationURL.clear();
        none.otherAppsURL.clear();
        SettingsPanel panel(std::move(none));
        panel.show();
        EXPECT_TRUE(panel.supportLinkButtons().empty());
        const auto shown = panel.shownEntries();
        EXPECT_EQ(shown, panel.model().entries());
        EXPECT_EQ(std::count(shown.begin(), shown.end(), E::support), 0) << window;
        // Nothing on screen still asks for a coffee, and no two dividers meet.
        for (const StyledText* text : panel.findChildren<StyledText*>())
            EXPECT_FALSE(text->isVisibleTo(&panel) && text->text().contains(QStringLiteral("coffee")));
        // Plain labels are searched as well as styled text, since either could hold the support
        // line.
        for (const QLabel* text : panel.findChildren<QLabel*>())
            EXPECT_FALSE(text->isVisibleTo(&panel) && text->text().contains(QStringLiteral("coffee")));
        // With the support block gone, its divider has to go too, or two dividers would meet.
        for (std::size_t i = 1; i < shown.size(); ++i)
            EXPECT_FALSE(shown[i] == E::divider && shown[i - 1] == E::divider) << window << " at " << i;
    }
}

}  // namespace
}  // namespace tembrel
