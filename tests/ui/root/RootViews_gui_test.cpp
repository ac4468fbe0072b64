#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QSlider>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>

#include "RootRig.h"
#include "app/appearance/AppImages.h"
#include "support/QtApplication.h"
#include "support/TabStops.h"
#include "support/WheelEvents.h"
#include "ui/common/CardBackground.h"
#include "ui/common/Fade.h"
#include "ui/common/ViewTheme.h"
#include "ui/common/StyledText.h"
#include "ui/header/DisplayModeToggleButton.h"
#include "ui/header/DonationBannerView.h"
#include "ui/header/EqualizerView.h"
#include "ui/common/SymbolButton.h"
#include "ui/mixer/AppListSection.h"
#include "ui/mixer/AppRowView.h"
#include "ui/mixer/PresetsMenu.h"
#include "ui/output/OutputDeviceMenu.h"
#include "ui/output/OutputVolumeSection.h"
#include "ui/root/ArtworkView.h"
#include "ui/root/MainWindowView.h"
#include "ui/root/MenuBarView.h"
#include "ui/root/MixerColumn.h"
#include "ui/root/RootHeader.h"
#include "ui/root/SettingsButton.h"

namespace tembrel {
namespace {

int accentPixels(const QImage& image, const QColor& accent) { return test::pixelsNear(image, accent); }

// Runs the turns the views deferred (their measurements).
struct RootFixture : ::testing::Test {
    RootFixture() { test::qtApplication(); }
    test::RootRig rig;

    // The browser's row in the view, opened to its sound controls (none if it is not listed).
    AppRowView* expandedBrowser(MenuBarView& view) {
        AppRowView* browser = view.column()->listSection()->row(test::MixerRig::browser);
        if (!browser) return nullptr;
        browser->expandButton()->click();
        finishFades(&view);
        test::runTurns();
        return browser;
    }
    // The browser's row as the manager publishes it.
    AudioProcess browserState() const {
        for (const AudioProcess& p : rig.mixer.manager->processes().value())
            if (p.id == test::MixerRig::browser) return p;
        return AudioProcess{};
    }
};

// The visible gap between two cards (their shadows lie outside the card itself).
double cardGap(const CardBackground& upper, const QWidget& lower) {
    const auto* card = qobject_cast<const CardBackground*>(&lower);
    const double lowerTop = lower.y() + (card ? card->cardRect().top() : 0.0);
    return lowerTop - (upper.y() + upper.cardRect().bottom());
}

TEST_F(RootFixture, CardsStandAtTheDesignedGaps) {
    MainWindowView window(rig.inputs(), rig.levels);
    window.resize(500, 720);
    window.show();
    MenuBarView popover(rig.inputs(), {640, nullptr, [] {}});
    popover.resize(360, 640);
    popover.show();
    test::runTurns();
    struct Case {
        const char* name;
        MixerColumn* column;
        double gap;
        int side;
    };
    for (const Case& c : {Case{"window", window.column(), 14, 20}, Case{"popover", popover.column(), 12, 16}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cardGap(*c.column->outputCard(), *c.column->listCard()), c.gap);
        ASSERT_NE(c.column->banner(), nullptr);
        EXPECT_EQ(cardGap(*c.column->listCard(), *c.column->banner()), c.gap);
        EXPECT_EQ(c.column->outputCard()->x() + c.column->outputCard()->cardRect().left(), c.side);
    }
}

TEST_F(RootFixture, WindowThemeAndAppearanceFollowTheStores) {
    MainWindowView view(rig.inputs(), rig.levels);
    view.resize(view.sizeHint());
    view.show();
    EXPECT_EQ(view.sizeHint(), QSize(500, 720));
    EXPECT_EQ(view.minimumSizeHint(), QSize(460, 620));

    struct Case {
        AppIconTheme theme;
        AppearanceMode mode;
        const char* artwork;
        std::optional<ColorScheme> scheme;  // none: the system's
    };
    const Case cases[] = {
        {AppIconTheme::red, AppearanceMode::dark, "Overlay-Red", ColorScheme::dark},
        {AppIconTheme::green, AppearanceMode::light, "Overlay-Green", ColorScheme::light},
        {AppIconTheme::blue, AppearanceMode::system, "Overlay-Blue", std::nullopt},
    };
    for (const Case& c : cases) {
        rig.icons->setCurrentTheme(c.theme);
        rig.appearance->setMode(c.mode);
        EXPECT_EQ(view.header()->artwork()->imageName(), c.artwork);
        const ColorScheme expected = c.scheme.value_or(systemColorScheme());
        EXPECT_EQ(view.effectiveColorScheme(), expected);
        // The cards take the scheme of the view tree.
        EXPECT_EQ(view.column()->outputCard()->colorScheme(), expected);
        EXPECT_EQ(tintOf(view.column()->listSection()), accentQColor(c.theme));
    }
}

TEST_F(RootFixture, WindowHoldsTheCardsAndTheBannerUntilDismissed) {
    MainWindowView view(rig.inputs(), rig.levels);
    view.resize(500, 720);
    view.show();
    ASSERT_NE(view.column()->banner(), nullptr);
    EXPECT_EQ(view.column()->listSection()->rows().size(), 3u);
    // The visualizer runs from the level store while the window shows.
    EXPECT_TRUE(view.visualizer()->isListening());
    EXPECT_EQ(view.visualizer()->height(), 44);
    EXPECT_EQ(view.visualizer()->width(), 452);
    rig.play(0.8f);
    EXPECT_FLOAT_EQ(view.visualizer()->level(), rig.levels->level().value());

    view.column()->banner()->closeButton()->click();
    test::runTurns();
    EXPECT_EQ(view.column()->banner(), nullptr);
    EXPECT_TRUE(rig.donation->isBannerDismissed().value());

    view.hide();
    EXPECT_FALSE(view.visualizer()->isListening());
}

TEST_F(RootFixture, ToggleTextGoesWhenTheWindowIsNarrowTitleStays) {
    MainWindowView view(rig.inputs(), rig.levels);
    view.resize(500, 720);
    view.show();
    test::runTurns();
    auto* header = view.header();
    EXPECT_EQ(header->toggle()->form(), DisplayModeToggleModel::Form::wide);
    // The title at its full width, never elided.
    EXPECT_GE(header->title()->width(), header->title()->sizeHint().width());

    // One point too narrow for the toggle's text: only its symbol remains, the title keeps its width.
    const int others = header->artwork()->width() + header->title()->sizeHint().width() +
                       header->settingsButton()->sizeHint().width() + 3 * RootHeader::window.spacing;
    header->resize(others + header->toggle()->wideWidth() - 1, header->height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(header->toggle()->form(), DisplayModeToggleModel::Form::symbolOnly);
    EXPECT_EQ(header->title()->width(), header->title()->sizeHint().width());
    EXPECT_EQ(header->toggle()->width(), header->toggle()->minimumSizeHint().width());
    header->resize(others + header->toggle()->wideWidth(), header->height());
    EXPECT_EQ(header->toggle()->form(), DisplayModeToggleModel::Form::wide);
}

TEST_F(RootFixture, SettingsButtonOpensThePanelClosingClearsIt) {
    MainWindowView window(rig.inputs(), rig.levels);
    window.show();
    SettingsButton* gear = window.header()->settingsButton();
    EXPECT_EQ(gear->toolTip(), "Settings");
    gear->click();
    ASSERT_TRUE(gear->showingSettings());
    ASSERT_NE(gear->popover(), nullptr);
    ASSERT_EQ(rig.panelsMade.size(), 1u);
    EXPECT_TRUE(rig.panelsMade[0].showTroubleshooting);
    EXPECT_FALSE(rig.panelsMade[0].showMenuBarIconSetting);
    rig.panelsMade[0].onOpenSetup();
    rig.panelsMade[0].onRestartApp();
    EXPECT_EQ(rig.setups, 1);
    EXPECT_EQ(rig.restarts, 1);

    // A second press while open does not close it.
    gear->click();
    EXPECT_TRUE(gear->showingSettings());
    EXPECT_EQ(rig.panelsMade.size(), 1u);
    // Closed from outside (a click elsewhere closes a popup): the state clears, the next press opens again.
    gear->popover()->close();
    test::runTurns();
    EXPECT_FALSE(gear->showingSettings());
    gear->click();
    EXPECT_TRUE(gear->showingSettings());
    EXPECT_EQ(rig.panelsMade.size(), 2u);
    gear->popover()->close();

    // The popover's panel is built the other way round.
    MenuBarView popover(rig.inputs(), {});
    popover.show();
    popover.header()->settingsButton()->click();
    ASSERT_EQ(rig.panelsMade.size(), 3u);
    EXPECT_FALSE(rig.panelsMade[2].showTroubleshooting);
    EXPECT_TRUE(rig.panelsMade[2].showMenuBarIconSetting);
    popover.header()->settingsButton()->popover()->close();
}

TEST_F(RootFixture, PopoverReportsItsMeasuredHeightATurnLater) {
    std::vector<double> reports;
    MenuBarView view(rig.inputs(), {640, [&](double h) { reports.push_back(h); }, [] {}});
    EXPECT_EQ(view.preferredHeight(), 640);  // nothing measured yet
    view.resize(360, 640);
    view.show();
    EXPECT_TRUE(reports.empty());  // never inside the layout pass that changed it
    test::runTurns();
    ASSERT_EQ(reports.size(), 1u);
    const double measured = reports[0];
    EXPECT_LT(measured, 640);
    EXPECT_EQ(view.preferredHeight(), measured);
    EXPECT_EQ(measured, view.height().headerHeight() + view.height().contentHeight());
    // The column is measured whole, with its padding: shown at that height, nothing needs scrolling.
    test::settle(view);
    test::runTurns();
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->maximum(), 0);

    // Nothing changed: nothing more reported.
    view.measure();
    EXPECT_EQ(reports.size(), 1u);

    // Dismissing the banner makes the column shorter: reported once.
    view.column()->banner()->closeButton()->click();
    test::runTurns();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_LT(reports[1], measured - 30);

    // Opening the drawer makes it taller again.
    rig.mixer.manager->refreshProcesses();
    const std::size_t before = reports.size();
    view.column()->listSection()->controller().togglePinnedDrawer();
    test::runTurns();
    test::settle(view);
    test::runTurns();
    ASSERT_GT(reports.size(), before);
    EXPECT_GT(reports.back(), reports[1]);
}

TEST_F(RootFixture, PopoverHeightStopsAtTheMaximumAndScrolls) {
    std::vector<double> reports;
    MenuBarView view(rig.inputs(), {300, [&](double h) { reports.push_back(h); }, [] {}});
    view.resize(360, 300);
    view.show();
    test::runTurns();
    // Taller than the maximum: the height stays at it and was never reported as a change.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(view.preferredHeight(), 300);
    EXPECT_GT(view.height().headerHeight() + view.height().contentHeight(), 300);
    EXPECT_GT(view.scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(RootFixture, PopoverWithoutACallbackStillSizesItself) {
    MenuBarView view(rig.inputs(), {640, nullptr, [] {}});
    view.show();
    test::runTurns();
    EXPECT_LT(view.preferredHeight(), 640);
    EXPECT_EQ(view.sizeHint().width(), 360);
}

// Turning the wheel over an open row's picker or band slider scrolls the
// column and changes nothing; once the picker has the keyboard focus, the
// wheel is its own.
TEST_F(RootFixture, WheelOverAnUnfocusedPickerOrBandSliderScrollsTheColumn) {
    rig.mixer.settings->setShowSoundControls(true);
    MenuBarView view(rig.inputs(), {260, nullptr, [] {}});
    view.resize(360, 260);
    view.show();
    AppRowView* browser = expandedBrowser(view);
    ASSERT_NE(browser, nullptr);
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const AudioProcess before = browserState();

    const struct {
        const char* name;
        QWidget* control;
    } controls[] = {{"picker", browser->picker()}, {"bass", browser->bandSlider(EQBand::bass)},
                    {"voice", browser->bandSlider(EQBand::voice)}};
    for (const auto& c : controls) {
        view.scrollArea()->ensureWidgetVisible(c.control, 0, 40);
        test::runTurns();
        // Towards the end that has room left.
        const int notches = bar->value() > 0 ? 1 : -1;
        const int scrolled = bar->value();
        test::turnWheelOver(*c.control, notches);
        EXPECT_NE(bar->value(), scrolled) << c.name;
        EXPECT_FALSE(c.control->hasFocus()) << c.name;
        EXPECT_EQ(browserState(), before) << c.name;
        EXPECT_EQ(browser->picker()->currentIndex(), 0) << c.name;
    }

    // With the focus, the picker takes the wheel itself.
    QComboBox* picker = browser->picker();
    view.scrollArea()->ensureWidgetVisible(picker, 0, 40);
    test::runTurns();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    picker->setFocus();
    ASSERT_TRUE(picker->hasFocus());
    const int scrolled = bar->value();
    test::turnWheelOver(*picker, -1);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_NE(browserState().outputDeviceUID, before.outputDeviceUID);
}

// A choice made with the pointer in a row's Output picker, or a drag of a
// band's knob, leaves the wheel to the column: turning it over the control
// afterwards scrolls and changes nothing more.
TEST_F(RootFixture, AfterAPointerChoiceOrDragTheWheelScrollsTheColumn) {
    rig.mixer.settings->setShowSoundControls(true);
    MenuBarView view(rig.inputs(), {260, nullptr, [] {}});
    view.resize(360, 260);
    view.show();
    QApplication::setActiveWindow(&view);
    AppRowView* browser = expandedBrowser(view);
    ASSERT_NE(browser, nullptr);
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    auto turnWheel = [&](QWidget& control) {
        const int scrolled = bar->value();
        // Towards the end that has room left.
        test::turnWheelOver(control, scrolled > 0 ? 1 : -1);
        EXPECT_NE(bar->value(), scrolled) << "the column did not scroll";
    };

    // The second entry of the picker's list, chosen with the pointer.
    QComboBox* picker = browser->picker();
    ASSERT_GE(picker->count(), 3);
    view.scrollArea()->ensureWidgetVisible(picker, 0, 40);
    test::runTurns();
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_TRUE(picker->view()->isVisible()) << "the list did not open";
    // A release this soon after opening would count as the opening click's own.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect second = picker->view()->visualRect(picker->model()->index(1, 0));
    QTest::mouseMove(picker->view()->viewport(), second.center());
    QTest::mouseClick(picker->view()->viewport(), Qt::LeftButton, {}, second.center());
    test::runTurns();
    ASSERT_FALSE(picker->view()->isVisible());
    const AudioProcess chosen = browserState();
    ASSERT_TRUE(chosen.outputDeviceUID) << "the choice did not reach the store";
    turnWheel(*picker);
    EXPECT_EQ(browserState(), chosen) << "the wheel re-routed the app";
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_FALSE(picker->hasFocus());

    // The Bass knob, dragged.
    QSlider* bass = browser->bandSlider(EQBand::bass);
    view.scrollArea()->ensureWidgetVisible(bass, 0, 40);
    test::runTurns();
    test::dragKnob(*bass, 25);
    const AudioProcess dragged = browserState();
    ASSERT_NE(dragged.eq.bass, chosen.eq.bass) << "the drag did not reach the store";
    turnWheel(*bass);
    EXPECT_EQ(browserState(), dragged) << "the wheel moved the band";
    EXPECT_FALSE(bass->hasFocus());
}

// Every control the keyboard reaches wears a mark in the theme's accent
// colour while it has the focus, in light and in dark; Tab reaches a row's
// buttons and marks them.
TEST_F(RootFixture, ControlsWithTheKeyboardFocusWearTheAccentMark) {
    rig.mixer.settings->setShowSoundControls(true);
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        const std::string scheme = mode == AppearanceMode::light ? "light" : "dark";
        SCOPED_TRACE(scheme);
        rig.appearance->setMode(mode);
        MenuBarView view(rig.inputs(), {640, nullptr, [] {}});
        view.resize(360, 640);
        view.show();
        QApplication::setActiveWindow(&view);
        AppRowView* browser = view.column()->listSection()->row(test::MixerRig::browser);
        ASSERT_NE(browser, nullptr);
        browser->expandButton()->click();
        finishFades(&view);
        test::runTurns();
        view.setFocus();

        // Tab, as a user presses it, until the first row's mute button has the focus.
        AppRowView* first = view.column()->listSection()->rows().front();
        QWidget* mute = first->muteButton();
        const QImage unmarked = mute->grab().toImage();
        for (int i = 0; i < 40 && QApplication::focusWidget() != mute; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), mute) << "Tab never reached the row's mute button";
        const QImage marked = mute->grab().toImage();
        EXPECT_NE(marked, unmarked);
        const QColor accent = tintOf(mute);
        EXPECT_GT(accentPixels(marked, accent), accentPixels(unmarked, accent) + 4);
        test::saveScreenshot(view, "focus-mark-row-button-" + scheme);

        const struct {
            const char* name;
            QWidget* control;
        } controls[] = {
            {"pin", first->pinButton()},
            {"expand", browser->expandButton()},
            {"device menu", view.column()->outputSection()->deviceMenu()},
            {"presets menu", view.column()->listSection()->presetsMenu()},
            {"output picker", browser->picker()},
            {"band slider", browser->bandSlider(EQBand::treble)},
        };
        for (const auto& c : controls) {
            view.scrollArea()->ensureWidgetVisible(c.control, 0, 40);
            view.setFocus();
            test::runTurns();
            const QImage before = c.control->grab().toImage();
            c.control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(c.control->hasFocus()) << c.name;
            const QImage after = c.control->grab().toImage();
            EXPECT_GT(accentPixels(after, accent), accentPixels(before, accent) + 4) << c.name;
        }
        browser->picker()->setFocus(Qt::TabFocusReason);
        test::saveScreenshot(view, "focus-mark-picker-" + scheme);
    }
}

// Tab goes round the popover and the window as a user presses it; every
// stop shows that it holds the keyboard (nothing takes the focus unseen).
TEST_F(RootFixture, EveryTabStopShowsTheMark) {
    MenuBarView popover(rig.inputs(), {640, nullptr, [] {}});
    popover.resize(360, 640);
    MainWindowView window(rig.inputs(), rig.levels);
    window.resize(MainWindowView::idealWidth, MainWindowView::idealHeight);
    const struct {
        const char* name;
        QWidget* view;
        QScrollArea* column;
    } views[] = {{"popover", &popover, popover.scrollArea()}, {"window", &window, window.scrollArea()}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        v.view->show();
        QApplication::setActiveWindow(v.view);
        test::runTurns();
        std::vector<std::string> unmarked;
        const std::vector<QWidget*> stops = test::tabRound(
            *v.view,
            [&](QWidget* stop) {
                v.column->ensureWidgetVisible(stop, 0, 40);
                test::runTurns();
            },
            unmarked, [](const QWidget* stop) { return tintOf(stop); });
        EXPECT_EQ(unmarked, std::vector<std::string>{});
        EXPECT_GE(stops.size(), 5u) << "Tab went round only " << stops.size() << " stops";
        v.view->hide();
    }
}

TEST_F(RootFixture, PopoverFooterAndSharedState) {
    int quits = 0;
    MenuBarView popover(rig.inputs(), {640, nullptr, [&] { ++quits; }});
    MainWindowView window(rig.inputs(), rig.levels);
    popover.show();
    window.show();
    EXPECT_EQ(popover.restartButton()->text(), "Restart Tembrel");
    EXPECT_EQ(popover.quitButton()->text(), "Quit Tembrel");
    popover.restartButton()->click();
    popover.quitButton()->click();
    EXPECT_EQ(rig.restarts, 1);
    EXPECT_EQ(quits, 1);

    // Both toggles follow the one display mode.
    popover.header()->toggle()->click();
    EXPECT_EQ(rig.modeWrites, std::vector<AppDisplayMode>{AppDisplayMode::menuBar});
    EXPECT_EQ(window.header()->toggle()->label().text, "Switch to Window");

    // Dismissing the banner in one removes it from the other at once.
    ASSERT_NE(window.column()->banner(), nullptr);
    popover.column()->banner()->closeButton()->click();
    EXPECT_EQ(window.column()->banner(), nullptr);
    EXPECT_EQ(popover.column()->banner(), nullptr);

    // The counted openings reach both output cards.
    for (int i = 0; i < 3; ++i) OutputVolumeSection::recordOpen(rig.mixer.defaults);
    EXPECT_FALSE(window.column()->outputSection()->infoButton()->isHidden());
    EXPECT_FALSE(popover.column()->outputSection()->infoButton()->isHidden());
}

}  // namespace
}  // namespace tembrel
