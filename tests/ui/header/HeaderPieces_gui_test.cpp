/*
 * Checks three header widgets against their models: the display-mode toggle, the level equalizer
 * and the donation banner. The toggle reads a Published mode and writes through a setter callback,
 * so tests drive it both by clicking and by assigning the mode from outside. The equalizer is fed
 * by a LevelMeterStore ticked by hand on virtual time, and must listen and animate only while its
 * window is shown. The banner opens its page through a captured callback and writes its dismissal
 * into Preferences.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QVariantAnimation>

#include "engine/devices/AudioLevelMeter.h"
#include "support/QtApplication.h"
#include "support/VirtualTime.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/SymbolButton.h"
#include "ui/header/DisplayModeToggleButton.h"
#include "ui/header/DonationBannerView.h"
#include "ui/header/EqualizerView.h"

namespace tembrel {
namespace {

struct HeaderFixture : ::testing::Test {
    HeaderFixture() { test::qtApplication(); }
};

TEST_F(HeaderFixture, ToggleFollowsTheModeAndWritesTheBindingOncePerPress) {
    Published<AppDisplayMode> mode{AppDisplayMode::window};
    std::vector<AppDisplayMode> writes;
    // The setter records the write and also assigns mode, and that assignment is what moves the
    // label; a setter that only recorded would leave the label unchanged.
    DisplayModeToggleButton toggle({&mode, [&](AppDisplayMode m) {
                                        writes.push_back(m);
                                        mode = m;
                                    }},
                                   16);
    // The label names the mode a press switches to, not the current one, and the tooltip is the
    // label's help text.
    EXPECT_EQ(toggle.label().text, "Switch to Tray");
    EXPECT_EQ(toggle.toolTip().toStdString(), toggle.label().help);
    toggle.click();
    EXPECT_EQ(toggle.label().text, "Switch to Window");
    EXPECT_EQ(toggle.label().symbol, "macwindow");
    toggle.click();
    // One write per press, each the opposite of the mode at that moment.
    EXPECT_EQ(writes, (std::vector<AppDisplayMode>{AppDisplayMode::menuBar, AppDisplayMode::window}));
    // The mode changed elsewhere (the other view's toggle): the label follows.
    mode = AppDisplayMode::menuBar;
    EXPECT_EQ(toggle.label().text, "Switch to Window");
}

TEST_F(HeaderFixture, ToggleDropsItsTextWhenOfferedTooLittle) {
    Published<AppDisplayMode> mode{AppDisplayMode::window};
    struct Case {
        double iconSize;
        int height;
    };
    // At icon size 16 the button is 26 tall and at 14 it is 24, each 6 above the model's content
    // height of 20 and 18.
    for (const Case& c : {Case{16, 26}, Case{14, 24}}) {
        // An empty setter is enough when the test never clicks.
        DisplayModeToggleButton toggle({&mode, {}}, c.iconSize);
        const int wide = toggle.wideWidth();
        EXPECT_EQ(toggle.sizeHint(), QSize(wide, c.height));
        // One pixel short of the wide width already gives the symbol-only form, whose size hint is
        // under half the wide width.
        toggle.setOfferedWidth(wide - 1);
        EXPECT_EQ(toggle.form(), DisplayModeToggleModel::Form::symbolOnly);
        EXPECT_LT(toggle.sizeHint().width(), wide / 2);
        // Help text stays.
        EXPECT_FALSE(toggle.toolTip().isEmpty());
        toggle.setOfferedWidth(wide);
        EXPECT_EQ(toggle.form(), DisplayModeToggleModel::Form::wide);
    }
}

// The form is chosen again whenever the label changes, without a new offer: a width that fits the
// shorter tray text does not fit the longer window text.
TEST_F(HeaderFixture, ToggleChoosesItsFormAgainWhenItsTextChanges) {
    Published<AppDisplayMode> mode{AppDisplayMode::window};
    DisplayModeToggleButton toggle({&mode, {}}, 16);
    const int trayWidth = toggle.wideWidth();
    mode = AppDisplayMode::menuBar;
    const int windowWidth = toggle.wideWidth();
    ASSERT_GT(windowWidth, trayWidth);  // "Switch to Window" is the longer text
    mode = AppDisplayMode::window;
    // Offered exactly trayWidth, the tray label fits, since an equal width counts as enough.
    toggle.setOfferedWidth(trayWidth);
    EXPECT_EQ(toggle.form(), DisplayModeToggleModel::Form::wide);
    mode = AppDisplayMode::menuBar;
    EXPECT_EQ(toggle.form(), DisplayModeToggleModel::Form::symbolOnly);
    mode = AppDisplayMode::window;
    EXPECT_EQ(toggle.form(), DisplayModeToggleModel::Form::wide);
}

// The view follows the store only while shown, animating each change, and on being shown again
// takes the store's current level without animating.
TEST_F(HeaderFixture, VisualizerListensAndAnimatesOnlyWhileVisible) {
    test::VirtualTime vt;
    AudioLevelMeter meter;
    // The store reads the meter on each tick; the test calls tick by hand instead of waiting on
    // the loop.
    auto store = LevelMeterStore::create(meter, vt.loop);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Seven bars whose middle one has profile 1.0; bars[3] is checked below.
    auto* eq = new EqualizerView(store, QColor(51, 140, 242), {0.28, 0.55, 0.85, 1.0, 0.85, 0.55, 0.28}, &window);
    eq->setFixedHeight(44);
    layout->addWidget(eq);
    window.resize(500, 60);
    EXPECT_FALSE(eq->isListening());

    window.show();
    ASSERT_TRUE(eq->isListening());
    meter.raise(1.0f);
    store->tick();
    EXPECT_FLOAT_EQ(eq->level(), store->level().value());
    EXPECT_TRUE(eq->isAnimating());
    // Jumping the animation to its end makes currentBars report the final heights.
    eq->findChild<QVariantAnimation*>()->setCurrentTime(EqualizerView::animationMs);
    const auto bars = eq->currentBars();
    ASSERT_EQ(bars.size(), 7u);
    // With profile 1.0 the middle bar is the level times the 44 px height, capped at 44.
    EXPECT_NEAR(bars[3].height, std::min(44.0, static_cast<double>(store->level().value()) * 44.0), 1e-6);

    // Hidden: nothing listens, nothing animates, whatever the meter does.
    window.hide();
    EXPECT_FALSE(eq->isListening());
    EXPECT_FALSE(eq->isAnimating());
    const float before = eq->level();
    meter.raise(0.2f);
    store->tick();
    // Two ticks while hidden leave the view's level untouched.
    store->tick();
    EXPECT_EQ(eq->level(), before);
    EXPECT_FALSE(eq->isAnimating());

    // Shown again: the bars start from the store's level as it is now.
    window.show();
    EXPECT_TRUE(eq->isListening());
    EXPECT_FLOAT_EQ(eq->level(), store->level().value());
    // No animation after showing: the bars jump straight to the current level.
    EXPECT_FALSE(eq->isAnimating());
}

// Four pixels cannot fit three bars with their spacing, and an empty profile has no bars, so both
// have nothing to draw.
TEST_F(HeaderFixture, VisualizerTooNarrowDrawsNothing) {
    auto store = LevelMeterStore::create();
    EqualizerView eq(store, Qt::red, {0.5, 1.0, 0.5});
    eq.resize(4, 44);
    EXPECT_TRUE(eq.currentBars().empty());
    EqualizerView none(store, Qt::red, {});
    none.resize(300, 44);
    EXPECT_TRUE(none.currentBars().empty());
    // Painting either is harmless.
    EXPECT_FALSE(eq.grab().isNull());
    EXPECT_FALSE(none.grab().isNull());
}

// An empty page address hides Donate and makes openDonationPage do nothing. With an address,
// Donate opens it through the callback without dismissing, while the close button dismisses and
// writes true under DonationStore::key.
TEST_F(HeaderFixture, BannerDonateKeepsItDismissStoresIt) {
    Preferences defaults;
    auto store = std::make_shared<DonationStore>(defaults);
    std::vector<std::string> opened;
    const auto open = [&](const std::string& url) { opened.push_back(url); };
    // The build names no donation page by default: no Donate button then.
    DonationBannerView unnamed(store, nullptr, open, "");
    EXPECT_TRUE(unnamed.donateButton()->isHidden());
    unnamed.openDonationPage();
    EXPECT_TRUE(opened.empty());
    DonationBannerView banner(store, nullptr, open, "https://donate.example.test/");
    EXPECT_FALSE(banner.donateButton()->isHidden());
    banner.donateButton()->click();
    EXPECT_EQ(opened, std::vector<std::string>{"https://donate.example.test/"});
    EXPECT_FALSE(store->isBannerDismissed().value());
    banner.closeButton()->click();
    EXPECT_TRUE(store->isBannerDismissed().value());
    EXPECT_TRUE(defaults.boolForKey(DonationStore::key));
    EXPECT_TRUE(banner.closeButton()->toolTip().isEmpty());
}

}  // namespace
}  // namespace tembrel
