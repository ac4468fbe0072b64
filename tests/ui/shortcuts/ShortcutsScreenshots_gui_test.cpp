// Pictures of the keyboard-shortcut editor idle, recording, and with
// shortcuts off, in the light and the dark scheme (saved when
// TEMBREL_SCREENSHOTS names a folder).
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "ShortcutsRig.h"
#include "ui/common/ViewTheme.h"
#include "ui/shortcuts/RecorderButton.h"

namespace tembrel {
namespace {

struct Look {
    ColorScheme scheme;
    const char* name;
};

class ShortcutsScreenshots : public ::testing::TestWithParam<Look> {};

TEST_P(ShortcutsScreenshots, IdleRecordingAndOff) {
    const Look& l = GetParam();
    test::ShortcutsRig rig;
    // The window gives the scheme; the editor keeps the accent it was made with.
    QWidget window;
    applyColorScheme(&window, l.scheme, QColor(Qt::gray));
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto view = rig.view(AppIconTheme::red);
    ShortcutsView* editor = view.release();
    layout->addWidget(editor);
    rig.hotKeys.setCombo(std::nullopt, ShortcutAction::nextPreset);
    window.show();
    ASSERT_EQ(colorSchemeOf(editor), l.scheme);
    ASSERT_EQ(editor->width(), ShortcutsView::viewWidth) << editor->sizeHint().width();
    test::saveScreenshot(window, std::string("shortcuts-idle-") + l.name);

    editor->recorder(ShortcutAction::appMute)->click();
    ASSERT_EQ(editor->recorder(ShortcutAction::appMute)->text(), "Press keys…");
    test::saveScreenshot(window, std::string("shortcuts-recording-") + l.name);

    editor->recorder(ShortcutAction::appMute)->click();
    rig.settings.setShortcutsEnabled(false);
    ASSERT_EQ(editor->rowsOpacity(), 0.5);
    test::saveScreenshot(window, std::string("shortcuts-off-") + l.name);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ShortcutsScreenshots,
                         ::testing::Values(Look{ColorScheme::light, "light"}, Look{ColorScheme::dark, "dark"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tembrel
