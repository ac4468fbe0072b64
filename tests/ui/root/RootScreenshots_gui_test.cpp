// Pictures of the window's content and of the tray popover in every theme and
// scheme with the demo's applications playing, saved when TEMBREL_SCREENSHOTS
// names a folder. Each also checks that what is drawn is the state asked for.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include "RootRig.h"
#include "support/QtApplication.h"
#include "ui/common/Fade.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolButton.h"
#include "ui/header/DisplayModeToggleButton.h"
#include "ui/header/DonationBannerView.h"
#include "ui/header/EqualizerView.h"
#include "ui/mixer/AppListSection.h"
#include "ui/output/OutputDeviceMenu.h"
#include "ui/output/OutputVolumeSection.h"
#include "ui/root/MainWindowView.h"
#include "ui/root/MenuBarView.h"
#include "ui/root/MixerColumn.h"
#include "ui/root/RootHeader.h"

namespace tembrel {
namespace {

// scheme is the colour scheme the view must resolve to for this theme and mode.
struct Look {
    AppIconTheme theme;
    AppearanceMode mode;
    ColorScheme scheme;
    const char* name;
};

// Each mode is explicitly light or dark, so the expected scheme never depends on the system's.
const Look looks[] = {
    {AppIconTheme::blue, AppearanceMode::light, ColorScheme::light, "blue-light"},
    {AppIconTheme::blue, AppearanceMode::dark, ColorScheme::dark, "blue-dark"},
    {AppIconTheme::green, AppearanceMode::light, ColorScheme::light, "green-light"},
    {AppIconTheme::green, AppearanceMode::dark, ColorScheme::dark, "green-dark"},
    {AppIconTheme::red, AppearanceMode::light, ColorScheme::light, "red-light"},
    {AppIconTheme::red, AppearanceMode::dark, ColorScheme::dark, "red-dark"},
};

// Finishes the visualizer's easing so the picture shows the level itself.
void finishAnimations(QWidget& w) {
    // Setting the time to totalDuration leaves each running animation at its end value. Stopped
    // ones are left alone.
    for (QAbstractAnimation* a : w.findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->totalDuration());
}

// Saves the view at the size it has (the window is sized by its user, not by its hint).
QString saveAsShown(QWidget& view, const std::string& name) {
    // Without a folder nothing is grabbed and the result is empty. It is also empty when the save
    // fails.
    const char* folder = std::getenv("TEMBREL_SCREENSHOTS");
    if (!folder || !*folder) return {};
    finishFades(&view);
    finishAnimations(view);
    // Fades and animations are finished before the queued layout requests are flushed, so the grab
    // shows final geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QDir().mkpath(QString::fromUtf8(folder));
    const QString path = QDir(QString::fromUtf8(folder)).filePath(QString::fromStdString(name) + ".png");
    return view.grab().save(path) ? path : QString();
}

class RootScreenshots : public ::testing::TestWithParam<Look> {
protected:
    // The browser at 0.64, a muted call and master gain 0.85 put a partial volume and a muted row
    // in every picture.
    void SetUp() override {
        test::qtApplication();
        const Look& l = GetParam();
        rig.icons->setCurrentTheme(l.theme);
        rig.appearance->setMode(l.mode);
        rig.mixer.manager->setVolume(test::MixerRig::browser, 0.64f);
        rig.mixer.manager->setMuted(true, test::MixerRig::call);
        rig.mixer.master->setGain(0.85f);
    }
    test::RootRig rig;
};

TEST_P(RootScreenshots, Window) {
    const Look& l = GetParam();
    MainWindowView view(rig.inputs(), rig.levels);
    view.resize(MainWindowView::idealWidth, MainWindowView::idealHeight);
    view.show();
    // The level is raised before the easing is finished, so the bars stand at 0.7.
    rig.play(0.7f);
    finishAnimations(view);
    test::runTurns();
    EXPECT_EQ(view.effectiveColorScheme(), l.scheme);
    // The three rows are the demo's music, browser and call.
    EXPECT_EQ(view.column()->listSection()->rows().size(), 3u);
    ASSERT_NE(view.column()->banner(), nullptr);
    EXPECT_EQ(view.header()->toggle()->form(), DisplayModeToggleModel::Form::wide);
    EXPECT_EQ(view.visualizer()->currentBars().size(), 7u);
    saveAsShown(view, std::string("window-") + l.name);
    // The window at its smallest: the toggle may drop its text, nothing else.
    view.resize(MainWindowView::minimumWidth, MainWindowView::minimumHeight);
    // At the minimum size only the toggle may shrink. The title still gets its full hint width.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(view.header()->title()->width(), view.header()->title()->sizeHint().width());
    saveAsShown(view, std::string("window-smallest-") + l.name);

    // The banner dismissed: the column holds two cards.
    view.column()->banner()->closeButton()->click();
    test::runTurns();
    EXPECT_EQ(view.column()->banner(), nullptr);
    // The view is back at its ideal size, so the two-card check is not affected by the minimum
    // size above.
    view.resize(MainWindowView::idealWidth, MainWindowView::idealHeight);
    test::runTurns();
    // Two cards fit the window: no scroll indicator.
    EXPECT_FALSE(view.scrollArea()->verticalScrollBar()->isVisible());
    saveAsShown(view, std::string("window-banner-dismissed-") + l.name);
}

TEST_P(RootScreenshots, Popover) {
    const Look& l = GetParam();
    std::vector<double> reports;
    // The mode is set before inputs() is read, so the toggle offers "Switch to Window".
    rig.displayMode = AppDisplayMode::menuBar;
    MenuBarView view(rig.inputs(), {640, [&](double h) { reports.push_back(h); }, [] {}});
    view.resize(MenuBarView::popoverWidth, 640);
    view.show();
    test::runTurns();
    ASSERT_FALSE(reports.empty());
    // The popover takes the reported height, as the shell would make it.
    view.resize(MenuBarView::popoverWidth, static_cast<int>(std::ceil(reports.back())));
    test::runTurns();
    EXPECT_EQ(view.effectiveColorScheme(), l.scheme);
    EXPECT_EQ(view.header()->toggle()->label().text, "Switch to Window");
    // A maximum of 0 means nothing needs scrolling.
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->maximum(), 0);
    ASSERT_NE(view.column()->banner(), nullptr);
    saveAsShown(view, std::string("popover-") + l.name);

    view.column()->banner()->closeButton()->click();
    test::runTurns();
    EXPECT_EQ(view.column()->banner(), nullptr);
    // After the dismissal, reports.back() holds the newer, shorter height.
    view.resize(MenuBarView::popoverWidth, static_cast<int>(std::ceil(reports.back())));
    test::runTurns();
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->maximum(), 0);
    saveAsShown(view, std::string("popover-banner-dismissed-") + l.name);
}

TEST_P(RootScreenshots, OutputCardAfterThreeOpeningsWithItsMenu) {
    const Look& l = GetParam();
    // Three openings are recorded in the defaults before the view is built, which leaves the info
    // button visible.
    for (int i = 0; i < 3; ++i) OutputVolumeSection::recordOpen(rig.mixer.defaults);
    // The speakers are pinned as the default and renamed "Desk", then the headphones are selected.
    // The label shows the headphones, and the menu's speaker entry reads "Desk — Default".
    rig.mixer.devices->setSelectedDeviceUID(DemoScenario::speakersUID);
    rig.mixer.devices->togglePinnedDefault();
    rig.mixer.devices->setNickname("Desk", DemoScenario::speakersUID);
    rig.mixer.devices->setSelectedDeviceUID(DemoScenario::headphonesUID);
    MenuBarView view(rig.inputs(), {640, nullptr, [] {}});
    view.resize(MenuBarView::popoverWidth, 640);
    view.show();
    test::runTurns();
    OutputVolumeSection* card = view.column()->outputSection();
    ASSERT_FALSE(card->infoButton()->isHidden());
    EXPECT_FALSE(card->hintShown());
    EXPECT_EQ(card->deviceMenu()->label(), "Wireless Headphones");
    view.resize(MenuBarView::popoverWidth, static_cast<int>(std::ceil(view.preferredHeight())));
    test::runTurns();
    saveAsShown(view, std::string("popover-info-button-") + l.name);

    card->infoButton()->click();
    test::runTurns();
    // Opening the hint makes the card taller, so the popover is resized to the new preferred
    // height.
    view.resize(MenuBarView::popoverWidth, static_cast<int>(std::ceil(view.preferredHeight())));
    test::runTurns();
    EXPECT_TRUE(card->hintShown());
    saveAsShown(view, std::string("popover-info-open-") + l.name);

    // The menu from buildMenu is owned here and pops up just below the device menu.
    std::unique_ptr<QMenu> menu(card->deviceMenu()->buildMenu());
    menu->popup(card->deviceMenu()->mapToGlobal(QPoint(0, card->deviceMenu()->height())));
    ASSERT_EQ(menu->actions().size(), 6);  // auto, divider, two devices, divider, rename
    EXPECT_EQ(menu->actions()[2]->text(), QString::fromUtf8("Desk \u2014 Default"));
    // The menu takes the same scheme as the view it opens from.
    EXPECT_EQ(colorSchemeOf(menu.get()), l.scheme);
    saveAsShown(*menu, std::string("output-menu-") + l.name);
}

INSTANTIATE_TEST_SUITE_P(Looks, RootScreenshots, ::testing::ValuesIn(looks),
                         [](const auto& param) {
                             // Hyphens are removed because parameter names allow only letters,
                             // digits and underscores.
                             std::string n = param.param.name;
                             std::erase(n, '-');
                             return n;
                         });

}  // namespace
}  // namespace tembrel
