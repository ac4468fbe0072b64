// Pictures of the list in every theme and scheme, for people to look at
// (saved when TEMBREL_SCREENSHOTS names a folder). Each also checks that what
// is drawn is the state it was asked to show.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "MixerRig.h"
#include "MixerScreens.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/SymbolButton.h"
#include "ui/mixer/AppRowView.h"
#include "ui/mixer/PinnedDrawerView.h"

namespace tembrel {
namespace {

// theme is passed to ThemeLook::named; name becomes part of each screenshot's file name and the
// test's parameter name.
struct Look {
    const char* theme;
    ColorScheme scheme;
    const char* name;
};

// Three themes by two schemes gives six looks, and each test below runs once per look.
const Look looks[] = {
    {"blue", ColorScheme::light, "blue-light"},   {"blue", ColorScheme::dark, "blue-dark"},
    {"green", ColorScheme::light, "green-light"}, {"green", ColorScheme::dark, "green-dark"},
    {"red", ColorScheme::light, "red-light"},     {"red", ColorScheme::dark, "red-dark"},
};

class MixerScreenshots : public ::testing::TestWithParam<Look> {
protected:
    // Makes sure a Qt application exists before any widget in the test is built.
    void SetUp() override { test::qtApplication(); }
};

TEST_P(MixerScreenshots, RowsWithOneOpenAndTheDrawer) {
    const Look& l = GetParam();
    test::MixerRig rig;
    // Sound controls are on, so the opened row shows its EQ bands. The browser's non-zero EQ is
    // what makes the reset button visible, as checked below.
    rig.settings->setShowSoundControls(true);
    rig.manager->setEQ(test::MixerRig::browser, 3.5f, -2, 0);
    rig.manager->setVolume(test::MixerRig::call, 0.72f);
    // Routes the call to the headphones, so its row shows a chosen device rather than the default
    // entry.
    rig.manager->setOutputDevice(DemoScenario::headphonesUID, test::MixerRig::call);
    test::ListScreen screen(rig.stores(), ThemeLook::named(l.theme), l.scheme);
    AppRowView* browser = screen.section->row(test::MixerRig::browser);
    ASSERT_NE(browser, nullptr);
    browser->expandButton()->click();
    // Resizes after expanding, so the frame grows to hold the options block before it is shown and
    // saved.
    screen.adjustSize();
    screen.show();
    ASSERT_TRUE(browser->optionsBlock()->isVisible());
    // The picker's list pops up in the row's scheme.
    EXPECT_EQ(colorSchemeOf(browser->picker()->view()->window()), l.scheme);
    EXPECT_TRUE(browser->resetButton()->isVisible());
    // Three rows are the music, browser and call processes; the silent pinned editor is not among
    // them.
    EXPECT_EQ(screen.section->rows().size(), 3u);
    test::saveScreenshot(screen, std::string("rows-") + l.name);

    // The drawer, opened.
    screen.section->drawer()->headerButton()->click();
    // Resizes again, because opening the drawer adds entries below the rows.
    screen.adjustSize();
    ASSERT_TRUE(screen.section->drawer()->entriesShown());
    test::saveScreenshot(screen, std::string("drawer-") + l.name);
}

TEST_P(MixerScreenshots, PresetsMenu) {
    const Look& l = GetParam();
    test::MixerRig rig;
    rig.presets->save("Work", rig.manager->currentLevels(), 1.0f);
    rig.presets->save("Gaming", rig.manager->currentLevels(), 1.2f);
    // Evening is saved last and without a value for the third argument. The title check below
    // expects the last saved preset's name.
    rig.presets->save("Evening", rig.manager->currentLevels(), std::nullopt);
    test::ListScreen screen(rig.stores(), ThemeLook::named(l.theme), l.scheme);
    screen.adjustSize();
    screen.show();
    EXPECT_EQ(screen.section->presetsMenu()->title(), "Evening");
    std::unique_ptr<QMenu> menu(screen.section->presetsMenu()->buildMenu());
    // Pops the menu up over the screen, so it is laid out and drawn before it is captured.
    menu->popup(screen.mapToGlobal(QPoint(200, 40)));
    ASSERT_EQ(menu->actions().size(), 6);  // three presets, divider, save, delete submenu
    EXPECT_EQ(colorSchemeOf(menu.get()), l.scheme);
    test::saveScreenshot(*menu, std::string("presets-menu-") + l.name);
    test::saveScreenshot(screen, std::string("presets-title-") + l.name);
}

INSTANTIATE_TEST_SUITE_P(EveryThemeAndScheme, MixerScreenshots, ::testing::ValuesIn(looks),
                         [](const auto& param) {
                             // Test parameter names may hold only letters, digits and underscores,
                             // so each '-' in the look's name becomes '_'.
                             std::string n = param.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace tembrel
