// Pictures of the five setup steps in the light and the dark scheme, for
// people to look at (saved when TEMBREL_SCREENSHOTS names a folder). Each
// also checks that the page drawn is the one asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "SetupRig.h"
#include <QVBoxLayout>

#include "app/appearance/AppImages.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/setup/model/PrivacyNoticeModel.h"
#include "ui/setup/PrivacyNoticeView.h"

namespace tembrel {
namespace {

struct Look {
    ColorScheme scheme;
    const char* name;
};

const Look looks[] = {{ColorScheme::light, "light"}, {ColorScheme::dark, "dark"}};

class SetupScreenshots : public ::testing::TestWithParam<Look> {};

// At its designed size, as its window shows it where the screen has room (a
// view shown as a window of its own is held to two thirds of the screen).
void showAtDesignedSize(SetupView& view) {
    view.setFixedHeight(SetupView::viewHeight);
    view.show();
}

TEST_P(SetupScreenshots, EveryStep) {
    const Look& l = GetParam();
    test::SetupRig rig;
    test::SystemScheme system(l.scheme);
    // One permission granted and one not, so both dot colours show.
    rig.capture->state = AudioCaptureAccessState::granted;
    rig.settings.setAutoDuckEnabled(true);
    SetupView view(rig.inputs());
    showAtDesignedSize(view);
    ASSERT_EQ(colorSchemeOf(&view), l.scheme);
    const char* names[] = {"welcome", "permissions", "features", "personalize", "ready"};
    for (OnboardingStep step : allOnboardingSteps) {
        ASSERT_EQ(view.model().step().value(), step);
        test::saveScreenshot(view, std::string("setup-") + names[rawValue(step)] + "-" + l.name);
        if (step != OnboardingStep::ready) view.mainButton()->click();
    }
    EXPECT_EQ(rig.finished, 0);
}

TEST_P(SetupScreenshots, GreenThemeOnPersonalize) {
    const Look& l = GetParam();
    test::SetupRig rig;
    test::SystemScheme system(l.scheme);
    rig.iconManager->setCurrentTheme(AppIconTheme::green);
    SetupView view(rig.inputs());
    showAtDesignedSize(view);
    for (int i = 0; i < 3; ++i) view.mainButton()->click();
    ASSERT_EQ(view.model().step().value(), OnboardingStep::personalize);
    test::saveScreenshot(view, std::string("setup-personalize-green-") + l.name);
}

TEST_P(SetupScreenshots, PermissionsRefused) {
    const Look& l = GetParam();
    test::SetupRig rig;
    test::SystemScheme system(l.scheme);
    rig.capture->state = AudioCaptureAccessState::denied;
    SetupView view(rig.inputs(true));
    showAtDesignedSize(view);
    ASSERT_EQ(view.model().audioPermission().status().value(), AudioRecordingPermission::Status::denied);
    test::saveScreenshot(view, std::string("setup-permissions-denied-") + l.name);
}

TEST_P(SetupScreenshots, CompactPrivacyNotice) {
    const Look& l = GetParam();
    test::qtApplication();
    QWidget host;
    applyColorScheme(&host, l.scheme, accentQColor(AppIconTheme::red));
    host.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* notice = new PrivacyNoticeView(accentQColor(AppIconTheme::red), true, privacyPoints(), &host);
    layout->addWidget(notice);
    host.setFixedWidth(300);
    host.show();
    ASSERT_EQ(notice->shownPoints().size(), 3u);
    test::saveScreenshot(host, std::string("privacy-notice-compact-") + l.name);
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, SetupScreenshots, ::testing::ValuesIn(looks),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tembrel
