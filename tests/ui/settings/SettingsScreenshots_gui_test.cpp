// Pictures of the settings panel as the window's and the popover's settings
// show it, in the light and the dark scheme, top and scrolled to the end
// (saved when TEMBREL_SCREENSHOTS names a folder).
#include <gtest/gtest.h>

#include <QScrollArea>
#include <algorithm>
#include <QScrollBar>
#include <QVBoxLayout>

#include "support/QtApplication.h"
#include "ui/common/ViewTheme.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/settings/SettingsPieces.h"
#include "ui/settings/model/SettingsRig.h"

namespace tembrel {
namespace {

struct Shot {
    bool window;
    ColorScheme scheme;
    const char* name;
};

class SettingsScreenshots : public ::testing::TestWithParam<Shot> {};

TEST_P(SettingsScreenshots, Panel) {
    const Shot& s = GetParam();
    test::qtApplication();
    test::SettingsRig rig;
    rig.capture->state = AudioCaptureAccessState::granted;
    rig.settings.setAutoDuckEnabled(true);
    if (!s.window) rig.iconManager->setCurrentTheme(AppIconTheme::green);
    // The host gives the scheme, as the popover around the panel does.
    QWidget host;
    applyColorScheme(&host, s.scheme, QColor(Qt::gray));
    host.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new SettingsPanel(rig.config(s.window), &host);
    layout->addWidget(panel);
    host.show();
    rig.time.runUntilIdle();
    ASSERT_EQ(colorSchemeOf(panel), s.scheme);
    ASSERT_EQ(panel->audioRow()->statusText(), "Granted");
    test::saveScreenshot(host, std::string("settings-") + s.name);

    auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    test::settle(host);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the column is taller than the panel";
    test::saveScreenshot(host, std::string("settings-") + s.name + "-end");
}

INSTANTIATE_TEST_SUITE_P(Places, SettingsScreenshots,
                         ::testing::Values(Shot{true, ColorScheme::light, "window-light"},
                                           Shot{true, ColorScheme::dark, "window-dark"},
                                           Shot{false, ColorScheme::light, "popover-light"},
                                           Shot{false, ColorScheme::dark, "popover-dark"}),
                         [](const auto& param) {
                             std::string n = param.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace tembrel
