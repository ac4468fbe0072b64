/*
 * Checks the pure model behind the display-mode toggle: each mode's label names the mode a press
 * switches to, two toggles return to the start, and the symbol size, content height and form
 * follow from the icon size and the offered width.
 */
#include <gtest/gtest.h>

#include "ui/header/model/DisplayModeToggleModel.h"

namespace tembrel {
namespace {

TEST(DisplayModeToggleModel, LabelNamesTheModeItSwitchesTo) {
    struct Case {
        AppDisplayMode current;
        DisplayModeToggleModel::Label label;
        AppDisplayMode next;
    };
    const Case cases[] = {
        {AppDisplayMode::window,
         {"menubar.rectangle", "Switch to Tray",
          "Switch to Tray mode \u2014 hides the window and taskbar entry; Tembrel lives in the system tray."},
         AppDisplayMode::menuBar},
        {AppDisplayMode::menuBar,
         {"macwindow", "Switch to Window",
          "Switch to Window mode \u2014 Tembrel opens as a normal window with a taskbar entry."},
         AppDisplayMode::window},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayModeToggleModel::label(c.current), c.label);
        EXPECT_EQ(DisplayModeToggleModel::toggled(c.current), c.next);
        // Two presses return to the first mode.
        EXPECT_EQ(DisplayModeToggleModel::toggled(DisplayModeToggleModel::toggled(c.current)), c.current);
    }
}

// The cases show the symbol 2 smaller than the icon and the content height 4 larger. The wide form
// is kept while the offered width is at least the wide width, so 120 of 120 is wide, while 119.5,
// zero and negative offers give the symbol only.
TEST(DisplayModeToggleModel, SizesAndTheCompactForm) {
    struct Case {
        double iconSize, symbol, height;
    };
    for (const Case& c : {Case{16, 14, 20}, Case{14, 12, 18}}) {
        EXPECT_EQ(DisplayModeToggleModel::symbolSize(c.iconSize), c.symbol);
        EXPECT_EQ(DisplayModeToggleModel::contentHeight(c.iconSize), c.height);
    }
    using Form = DisplayModeToggleModel::Form;
    struct FormCase {
        double offered, wide;
        Form form;
    };
    for (const FormCase& c : {FormCase{140, 120, Form::wide}, FormCase{120, 120, Form::wide},
                              FormCase{119.5, 120, Form::symbolOnly}, FormCase{0, 120, Form::symbolOnly},
                              FormCase{-30, 120, Form::symbolOnly}})
        EXPECT_EQ(DisplayModeToggleModel::form(c.offered, c.wide), c.form) << c.offered;
}

}  // namespace
}  // namespace tembrel
