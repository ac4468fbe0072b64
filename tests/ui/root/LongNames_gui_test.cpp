// Long device and preset names in the popover and the window: the texts elide,
// the column stays as wide as the view and every control of an open row stays
// in sight. Saves pictures when TEMBREL_SCREENSHOTS names a folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QScrollArea>
#include <memory>
#include <string>

#include "RootRig.h"
#include "support/QtApplication.h"
#include "ui/common/Fade.h"
#include "ui/common/SymbolButton.h"
#include "ui/mixer/AppListSection.h"
#include "ui/mixer/AppRowView.h"
#include "ui/mixer/PresetsMenu.h"
#include "ui/output/OutputDeviceMenu.h"
#include "ui/output/OutputVolumeSection.h"
#include "ui/root/MainWindowView.h"
#include "ui/root/MenuBarView.h"
#include "ui/root/MixerColumn.h"

namespace tembrel {
namespace {

// The shape of a PipeWire node description.
const std::string longDeviceName = "Family 17h/19h HD Audio Controller Analog Stereo Headphone 2";
// The two pieces join into one string of exactly 100 characters, and SetUp asserts that length as
// well as 60 for the device name. An edit to either text therefore fails every case until the
// length matches again.
const std::string longPresetName = std::string("Late evening with the windows open, the kettle on and ") +
                                   "the neighbours asleep upstairs (the quiet mix)";

// popover picks MenuBarView over MainWindowView and mode sets the appearance. name is the
// screenshot suffix and, with its hyphens removed, the test's parameter name.
struct LongNamesCase {
    bool popover;
    AppearanceMode mode;
    const char* name;
};

class LongNames : public ::testing::TestWithParam<LongNamesCase> {
protected:
    // qtApplication must come before any widget, and the mode is set before a view exists. The
    // device is added to the simulated hardware, and the loop runs until idle after the refresh so
    // the device is listed before it is selected and routed to the browser. The preset is saved
    // last, from the current levels.
    void SetUp() override {
        test::qtApplication();
        ASSERT_EQ(longDeviceName.size(), 60u);
        ASSERT_EQ(longPresetName.size(), 100u);
        rig.appearance->setMode(GetParam().mode);
        SimDeviceSpec spec;
        spec.uid = "alsa_output.pci-0000_0c_00.4.analog-stereo";
        spec.name = longDeviceName;
        rig.mixer.hw.addDevice(spec);
        rig.mixer.devices->refreshDevices(false);
        rig.mixer.vt.runUntilIdle();
        rig.mixer.devices->setSelectedDeviceUID(spec.uid);
        rig.mixer.manager->setOutputDevice(spec.uid, test::MixerRig::browser);
        rig.mixer.presets->save(longPresetName, rig.mixer.manager->currentLevels(), 1.0f);
    }
    test::RootRig rig;
};

// Whether the widget lies inside the part of the scroll area that shows.
void expectInside(const QWidget& w, const QScrollArea& scroll, const char* what) {
    // Both rectangles are in viewport coordinates, and only the horizontal bounds are checked
    // because the area scrolls vertically. Example: with a 344-wide viewport, shown.right() is
    // 343. A 20-wide button mapped to x 330 has r.right() 349 and fails.
    const QRect shown = scroll.viewport()->rect();
    const QRect r(w.mapTo(scroll.viewport(), QPoint(0, 0)), w.size());
    EXPECT_TRUE(w.isVisible()) << what;
    EXPECT_GE(r.left(), shown.left()) << what;
    EXPECT_LE(r.right(), shown.right()) << what << " ends at " << r.right() << " of " << shown.right();
}

TEST_P(LongNames, ColumnKeepsTheViewsWidthWithAnOpenRow) {
    const LongNamesCase& c = GetParam();
    std::unique_ptr<QWidget> view;
    MixerColumn* column = nullptr;
    QScrollArea* scroll = nullptr;
    int width = 0;
    if (c.popover) {
        // The popover gets a maximum height of 640, no height callback and a quit action that does
        // nothing.
        auto* popover = new MenuBarView(rig.inputs(), {640, nullptr, [] {}});
        // The view owns everything, so column and scroll stay valid only while view lives.
        view.reset(popover);
        column = popover->column();
        scroll = popover->scrollArea();
        // Each view is held at its narrowest width: the popover's fixed width and the window's
        // minimum.
        width = MenuBarView::popoverWidth;
        view->resize(width, 640);
    } else {
        auto* window = new MainWindowView(rig.inputs(), rig.levels);
        view.reset(window);
        column = window->column();
        scroll = window->scrollArea();
        width = MainWindowView::minimumWidth;
        view->resize(width, MainWindowView::idealHeight);
    }
    view->show();
    AppRowView* browser = column->listSection()->row(test::MixerRig::browser);
    ASSERT_NE(browser, nullptr);
    // The fades are finished and the deferred turns run so the options block is laid out before it
    // is checked.
    browser->expandButton()->click();
    finishFades(view.get());
    test::runTurns();
    ASSERT_TRUE(browser->optionsBlock()->isVisible());
    // These confirm that the long names reached the controls, so the width checks below measure
    // them and not shorter defaults.
    EXPECT_EQ(column->outputSection()->deviceMenu()->label(), QString::fromStdString(longDeviceName));
    EXPECT_EQ(column->listSection()->presetsMenu()->title(), QString::fromStdString(longPresetName));

    EXPECT_EQ(view->width(), width);
    // If the long texts raised the column's minimum past the viewport, its right-hand controls
    // would be cut off.
    EXPECT_LE(column->minimumSizeHint().width(), scroll->viewport()->width());
    EXPECT_LE(column->width(), scroll->viewport()->width());
    // Every row is checked, not only the opened one.
    for (AppRowView* row : column->listSection()->rows()) {
        expectInside(*row->muteButton(), *scroll, "mute");
        expectInside(*row->pinButton(), *scroll, "pin");
        expectInside(*row->expandButton(), *scroll, "expand");
    }
    expectInside(*browser->picker(), *scroll, "picker");
    expectInside(*column->outputSection()->deviceMenu(), *scroll, "device menu");
    expectInside(*column->outputSection()->pinButton(), *scroll, "device pin");
    expectInside(*column->outputSection()->muteButton(), *scroll, "output mute");
    expectInside(*column->listSection()->presetsMenu(), *scroll, "presets menu");
    test::saveScreenshot(*view, std::string("long-names-") + c.name);
}

INSTANTIATE_TEST_SUITE_P(PopoverAndWindow, LongNames,
                         ::testing::Values(LongNamesCase{true, AppearanceMode::light, "popover-light"},
                                           LongNamesCase{true, AppearanceMode::dark, "popover-dark"},
                                           LongNamesCase{false, AppearanceMode::light, "window-light"},
                                           LongNamesCase{false, AppearanceMode::dark, "window-dark"}),
                         [](const auto& param) {
                             std::string n = param.param.name;
                             // Parameter names may hold only letters, digits and underscores, so
                             // "popover-light" becomes "popoverlight".
                             std::erase(n, '-');
                             return n;
                         });

}  // namespace
}  // namespace tembrel
