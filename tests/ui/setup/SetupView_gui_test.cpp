/*
 * Drives a real SetupView built from a SetupRig with mouse clicks, Tab focus and the virtual
 * clock, and checks the pages, buttons, progress dots and stores it changes. Each test builds its
 * own rig and view and shows the view, then moves between steps either by clicking the main button
 * or by calling the model's goForward directly. Answers from the fake permission back ends reach
 * the cards only once rig.time runs its queued work, so tests run or advance the clock before they
 * read card text. PrivacyNoticeView is also checked on its own, hosted in a plain widget.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <thread>

#include "SetupRig.h"
#include "support/TabStops.h"
#include "ui/common/ViewTheme.h"
#include "app/appearance/AppImages.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/setup/FeaturesPage.h"
#include "ui/setup/PermissionCard.h"
#include "ui/setup/PermissionsPage.h"
#include "ui/setup/PersonalizePage.h"
#include "ui/setup/model/PrivacyNoticeModel.h"
#include "ui/setup/PrivacyNoticeView.h"
#include "ui/setup/ProgressDots.h"
#include "ui/setup/SegmentedPicker.h"
#include "ui/setup/SetupPieces.h"
#include "ui/setup/SwitchToggle.h"
#include "ui/setup/ThemeTile.h"

namespace tembrel {
namespace {

using Step = OnboardingStep;

// Clicks the centre of that segment's own rectangle, so the picker gets a real press on it rather
// than having its index set.
void clickSegment(SegmentedPicker* picker, int index) {
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center());
}

TEST(SetupViewWidget, WalksThroughTheFiveStepsAndFinishesOnTheLast) {
    test::SetupRig rig;
    SetupView view(rig.inputs());
    view.show();
    // One row per step: whether Back and Skip are visible, and the main button's label.
    struct Expect {
        Step step;
        bool back;
        bool skip;
        const char* main;
    };
    const Expect steps[] = {{Step::welcome, false, true, "Get Started"},
                            {Step::permissions, true, true, "Continue"},
                            {Step::features, true, true, "Continue"},
                            {Step::personalize, true, true, "Continue"},
                            {Step::ready, true, false, "Start Using Tembrel"}};
    // Each pass checks a step and then clicks the main button; only the click on ready finishes,
    // so finished stays 0 inside the loop and is 1 after it.
    for (const Expect& e : steps) {
        SCOPED_TRACE(rawValue(e.step));
        EXPECT_EQ(view.model().step().value(), e.step);
        EXPECT_EQ(view.backButton()->isVisible(), e.back);
        EXPECT_EQ(view.skipButton()->isVisible(), e.skip);
        EXPECT_EQ(view.mainButton()->text().toStdString(), e.main);
        const auto filled = view.dots()->filled();
        ASSERT_EQ(filled.size(), 5u);
        // Exactly one of the five dots is filled, at the index given by the step's raw value.
        EXPECT_EQ(std::count(filled.begin(), filled.end(), true), 1);
        EXPECT_TRUE(filled[std::size_t(rawValue(e.step))]);
        EXPECT_EQ(rig.finished, 0);
        QTest::mouseClick(view.mainButton(), Qt::LeftButton);
    }
    EXPECT_EQ(rig.finished, 1);
    // Finishing leaves the model on ready, and Back still moves it from there.
    EXPECT_EQ(view.model().step().value(), Step::ready);
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    EXPECT_EQ(view.model().step().value(), Step::personalize);
}

TEST(SetupViewWidget, SkipOnWelcomeFinishesAtOnce) {
    test::SetupRig rig;
    SetupView view(rig.inputs());
    view.show();
    // Skip on the first step finishes the setup at once without moving the model off welcome.
    QTest::mouseClick(view.skipButton(), Qt::LeftButton);
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(view.model().step().value(), Step::welcome);
    // Its designed size; the window gives it less only on a short screen.
    EXPECT_EQ(view.sizeHint(), QSize(480, 640));
    // The width is checked on its own because only the height may be cut down on a short screen.
    EXPECT_EQ(view.width(), 480);
}

// On every page Tab goes round as a user presses it, and every stop shows
// that it holds the keyboard (a scrolling page is no stop of its own).
TEST(SetupViewWidget, EveryTabStopShowsTheMark) {
    test::SetupRig rig;
    SetupView view(rig.inputs());
    view.show();
    // The view is made the active window so that focus moves, and the focus mark can show.
    QApplication::setActiveWindow(&view);
    for (const Step step : {Step::welcome, Step::permissions, Step::features, Step::personalize, Step::ready}) {
        SCOPED_TRACE(rawValue(step));
        while (view.model().step().value() != step) view.mainButton()->click();
        // tabRound fills this with the stops that showed no mark while they held focus.
        std::vector<std::string> unmarked;
        // The first lambda scrolls every enclosing scroll area until the stop is in view, with a
        // 20-pixel vertical margin, then processes events so it is drawn; the last lambda reports
        // tintOf(stop) as the stop's mark.
        const std::vector<QWidget*> stops = test::tabRound(
            view,
            [](QWidget* stop) {
                for (QWidget* w = stop->parentWidget(); w; w = w->parentWidget())
                    if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(stop, 0, 20);
                QCoreApplication::processEvents();
            },
            unmarked, [](const QWidget* stop) { return tintOf(stop); });
        EXPECT_EQ(unmarked, std::vector<std::string>{});
        // At least two stops on every page, so Tab has somewhere to move.
        EXPECT_GE(stops.size(), 2u);
    }
}

// inputs(true) opens on permissions with dot 1 filled, and Back from there goes to welcome.
TEST(SetupViewWidget, ReopenedFromTheSettingsItOpensAtPermissions) {
    test::SetupRig rig;
    SetupView view(rig.inputs(true));
    view.show();
    EXPECT_EQ(view.currentPage(), view.permissionsPage());
    EXPECT_TRUE(view.dots()->filled()[1]);
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    EXPECT_EQ(view.model().step().value(), Step::welcome);
}

TEST(SetupViewWidget, PermissionCardsFollowTheBackEndsAnswers) {
    test::SetupRig rig;
    // Unknown capture state gives the orange, not-yet-requested card.
    rig.capture->state = AudioCaptureAccessState::unknown;
    SetupView view(rig.inputs(true));
    view.show();
    PermissionCard* audio = view.permissionsPage()->audioCard();
    PermissionCard* input = view.permissionsPage()->inputCard();
    EXPECT_EQ(audio->model().statusText, "Not yet requested");
    EXPECT_EQ(audio->dotColor(), permissionDotColor(PermissionDot::orange));
    EXPECT_EQ(input->model().statusText, "Not granted");

    // The back end says yes from its own thread; the card changes once the main queue runs.
    QTest::mouseClick(audio->requestButton(), Qt::LeftButton);
    // The click leaves one request waiting in the fake until answer() is called.
    ASSERT_EQ(rig.capture->pendingRequests(), 1u);
    // Answered from another thread and joined, so the answer has been handed over before the next
    // check, yet the card keeps its old text until the loop runs.
    std::thread([&] { rig.capture->answer(true); }).join();
    EXPECT_EQ(audio->model().statusText, "Not yet requested");
    // Running the queued work delivers the grant to the card.
    rig.time.runUntilIdle();
    EXPECT_EQ(audio->model().statusText, "Granted");
    EXPECT_EQ(audio->dotColor(), permissionDotColor(PermissionDot::green));

    // A refusal later takes the grant back.
    QTest::mouseClick(audio->requestButton(), Qt::LeftButton);
    // Answered on the main thread this time; the refusal still waits for the loop.
    rig.capture->answer(false);
    rig.time.runUntilIdle();
    EXPECT_EQ(audio->model().statusText,
              "Denied — check that the audio server is running and, in a sandbox, that Tembrel may use audio");
    // After a refusal the request button stays visible and enabled, so the user can ask again.
    EXPECT_TRUE(audio->requestButton()->isVisible() && audio->requestButton()->isEnabled());

    // Input Monitoring granted meanwhile shows after the half-second recheck of a request...
    rig.listen->observable = true;
    QTest::mouseClick(input->requestButton(), Qt::LeftButton);
    EXPECT_EQ(rig.listen->requests, 1);
    // Half a second of virtual time fires the recheck that the request scheduled.
    rig.time.advance(0.5);
    EXPECT_EQ(input->model().statusText, "Granted");
    EXPECT_EQ(input->dotColor(), permissionDotColor(PermissionDot::green));
    // ...and a change after that only on Refresh Status.
    rig.listen->observable = false;
    rig.capture->state = AudioCaptureAccessState::granted;
    // Ten seconds pass with both fakes changed, and the input card keeps its old text.
    rig.time.advance(10);
    EXPECT_EQ(input->model().statusText, "Granted");
    // Refresh rereads both sources: input drops to Not granted and audio picks up the grant set on
    // the fake.
    QTest::mouseClick(view.permissionsPage()->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(input->model().statusText, "Not granted");
    EXPECT_EQ(audio->model().statusText, "Granted");
    EXPECT_TRUE(input->requestButton()->isEnabled());
}

// Without X11 nothing can grant key events: the card says what it takes and
// offers no button that can do nothing; the settings panel's row says it too.
TEST(SetupViewWidget, InputMonitoringWithoutX11SaysWhatItNeedsAndOffersNoRequest) {
    test::SetupRig rig;
    // Marks the fake as running outside an X11 session, which makes Input Monitoring unavailable.
    rig.listen->inSession = false;
    SetupView view(rig.inputs(true));
    view.show();
    PermissionCard* input = view.permissionsPage()->inputCard();
    EXPECT_EQ(input->model().statusText, "Needs an X11 session");
    EXPECT_NE(input->model().description.find("X11"), std::string::npos);
    EXPECT_EQ(input->dotColor(), permissionDotColor(PermissionDot::orange));
    // The input card hides its request button while the audio card keeps its own.
    EXPECT_FALSE(input->requestButton()->isVisible());
    EXPECT_TRUE(view.permissionsPage()->audioCard()->requestButton()->isVisible());
    test::saveScreenshot(*view.permissionsPage(), "setup-permissions-without-x11");
}

TEST(SetupViewWidget, WithoutAnAudioBackEndTheCardStaysUnknownAndRequestOnlyLogs) {
    test::SetupRig rig;
    CapturingLogSink log;
    SetupViewInputs inputs = rig.inputs(true);
    // The audio source is removed from the inputs before the view is built.
    inputs.permissionSources.audioCapture = nullptr;
    SetupView view(std::move(inputs));
    view.show();
    PermissionCard* audio = view.permissionsPage()->audioCard();
    // The count is taken after the view is built, so only records caused by the click are counted.
    const std::size_t logged = log.records().size();
    QTest::mouseClick(audio->requestButton(), Qt::LeftButton);
    rig.time.runUntilIdle();
    EXPECT_EQ(audio->model().statusText, "Not yet requested");
    EXPECT_EQ(audio->dotColor(), permissionDotColor(PermissionDot::orange));
    // Exactly one new record, and it is at fault level.
    ASSERT_EQ(log.records().size(), logged + 1);
    EXPECT_EQ(log.records().back().level, LogLevel::fault);
}

TEST(SetupViewWidget, PermissionsPageShowsTheFullPrivacyNotice) {
    test::SetupRig rig;
    SetupView view(rig.inputs(true));
    view.show();
    PrivacyNoticeView* notice = view.permissionsPage()->privacyNotice();
    // The permissions page uses the full form, showing every point, with its heading in the view's
    // theme colour.
    EXPECT_FALSE(notice->isCompact());
    EXPECT_EQ(notice->shownPoints(), privacyPoints());
    EXPECT_EQ(notice->headingColor(), view.themeColor());
}

TEST(PrivacyNoticeWidget, FullAndCompactForms) {
    test::qtApplication();
    const QColor accent = QColor::fromRgbF(0.3f, 0.72f, 0.32f);
    struct Case {
        bool compact;
        std::vector<std::string> points;
        std::size_t rows;
        bool headingInAccent;
        bool filled;
    };
    // The first three real points, to check that the compact form keeps a list already that short
    // unchanged.
    const std::vector<std::string> three(privacyPoints().begin(), privacyPoints().begin() + 3);
    // Full forms show every point given and have an accent heading and a filled card; compact
    // forms show at most three points and have neither. An empty list shows no rows in either
    // form.
    const Case cases[] = {{false, privacyPoints(), 4, true, true},
                          {true, privacyPoints(), 3, false, false},
                          {true, three, 3, false, false},
                          {false, {}, 0, true, true}};
    for (const Case& c : cases) {
        QWidget host;
        applyColorScheme(&host, ColorScheme::light, accent);
        // Parented to host, so it is deleted with host at the end of each pass.
        auto* notice = new PrivacyNoticeView(accent, c.compact, c.points, &host);
        EXPECT_EQ(notice->shownPoints().size(), c.rows);
        EXPECT_EQ(notice->headingColor() == accent, c.headingInAccent);
        EXPECT_EQ(notice->isFilled(), c.filled);
        // The left margin is the style's padding: 12 in the full form, 0 in the compact form.
        EXPECT_EQ(notice->contentsMargins().left(), c.compact ? 0 : 12);
    }
}

// The lowest bottom edge of the column's items, in the column's coordinates.
int lastItemBottom(const QWidget* column) {
    // Starts at 0, so a column with no visible direct child gives 0.
    int bottom = 0;
    for (const QWidget* child : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(column)) bottom = std::max(bottom, child->geometry().bottom() + 1);
    return bottom;
}

TEST(SetupViewWidget, ScrollingPagesEndAtTheirLastItem) {
    test::SetupRig rig;
    SetupView view(rig.inputs());
    view.show();
    // Steps 1 and 2 are permissions and features, each reached by one goForward from the step
    // before.
    for (int step = 1; step <= 2; ++step) {
        view.model().goForward();
        QWidget* page = view.currentPage();
        SCOPED_TRACE(page->metaObject()->className());
        auto* scroll = page->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // Posted layout requests are delivered and handled before sizes are read, so the geometry
        // is current.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QWidget* column = scroll->widget();
        const int bottom = lastItemBottom(column);
        const int viewport = scroll->viewport()->height();
        // Precondition: without overflow there is no scrolling to check.
        ASSERT_GT(bottom, viewport) << "the page is long enough to scroll";
        // Scrolled to the end, the last item's bottom meets the view's.
        EXPECT_NEAR(column->height(), bottom, 1);
        // The scroll range equals the overflow; a column ending at 900 in a 560-pixel viewport
        // gives a maximum of 340.
        EXPECT_NEAR(scroll->verticalScrollBar()->maximum(), bottom - viewport, 1);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        test::saveScreenshot(view, std::string("setup-scrolled-to-end-") + std::to_string(step));
    }
}

TEST(SetupViewWidget, FeaturesWriteTheirStoresAtOnce) {
    test::SetupRig rig;
    SetupView view(rig.inputs());
    view.show();
    // Two steps forward from welcome lands on features.
    view.model().goForward();
    view.model().goForward();
    FeaturesPage* page = view.featuresPage();
    ASSERT_EQ(view.currentPage(), page);

    // Segment 0 is Window, matching the rig's starting display mode.
    EXPECT_EQ(page->displayModePicker()->currentIndex(), 0);
    EXPECT_EQ(page->displayModePicker()->title(1), "Tray");
    clickSegment(page->displayModePicker(), 1);
    // The Tray segment maps to AppDisplayMode::menuBar, and exactly one write is recorded.
    EXPECT_EQ(rig.displayModeWrites, std::vector<AppDisplayMode>{AppDisplayMode::menuBar});
    EXPECT_TRUE(page->displayModeCaption().startsWith("Tucked away in the system tray"));

    // Opening at login registers the item before the setup is finished.
    QTest::mouseClick(page->toggle(SetupOption::openAtLogin), Qt::LeftButton);
    EXPECT_EQ(rig.loginItems->calls, std::vector<std::string>{"register"});
    EXPECT_EQ(rig.finished, 0);

    // Each option with the preferences key it writes and a getter reading the setting back.
    struct Case {
        SetupOption option;
        const char* key;
        std::function<bool()> value;
    };
    const Case cases[] = {
        {SetupOption::lowerDuringCalls, AppSettings::autoDuckKey, [&] { return rig.settings.autoDuckEnabled().value(); }},
        {SetupOption::showSoundControls, AppSettings::showSoundControlsKey,
         [&] { return rig.settings.showSoundControls().value(); }},
        {SetupOption::scrollOnIcon, AppSettings::scrollToAdjustKey, [&] { return rig.settings.scrollToAdjust().value(); }},
    };
    // Each toggle starts at the stored value; one click flips the setting and also the raw
    // preference under its key.
    for (const Case& c : cases) {
        SwitchToggle* toggle = page->toggle(c.option);
        const bool before = c.value();
        EXPECT_EQ(toggle->isChecked(), before) << c.key;
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(c.value(), !before) << c.key;
        EXPECT_EQ(rig.defaults.boolValue(c.key), !before) << c.key;
    }
    // A change made elsewhere shows without being written back.
    rig.settings.setAutoDuckEnabled(false);
    EXPECT_FALSE(page->toggle(SetupOption::lowerDuringCalls)->isChecked());
}

TEST(SetupViewWidget, PersonalizeChoosesThemeAndAppearanceAndRecolours) {
    test::SetupRig rig;
    SetupView view(rig.inputs());
    view.show();
    // Three steps forward from welcome lands on personalize; by default the first of the three
    // tiles is current.
    for (int i = 0; i < 3; ++i) view.model().goForward();
    PersonalizePage* page = view.personalizePage();
    ASSERT_EQ(view.currentPage(), page);
    ASSERT_EQ(page->tiles().size(), 3u);
    EXPECT_TRUE(page->tiles()[0]->isCurrent());

    // Tile 1 is the green theme: clicking it stores "green" and moves the current ring to it, and
    // recolours the dots and the main and skip buttons to green's accent.
    QTest::mouseClick(page->tiles()[1], Qt::LeftButton);
    const QColor green = accentQColor(AppIconTheme::green);
    EXPECT_EQ(rig.defaults.stringForKey(AppIconManager::themeKey), "green");
    EXPECT_TRUE(page->tiles()[1]->isCurrent());
    EXPECT_FALSE(page->tiles()[0]->isCurrent());
    EXPECT_EQ(view.dots()->accentColor(), green);
    EXPECT_EQ(tintOf(view.mainButton()), green);
    EXPECT_EQ(tintOf(view.skipButton()), green);

    // The current tile again: stored and applied again, the ring stays.
    const std::size_t iconsBefore = rig.icon->set.size();
    // The key is removed so the repeat click can be seen writing it again, while the icon gets set
    // once more.
    rig.defaults.remove(AppIconManager::themeKey);
    QTest::mouseClick(page->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(rig.defaults.stringForKey(AppIconManager::themeKey), "green");
    EXPECT_EQ(rig.icon->set.size(), iconsBefore + 1);
    EXPECT_TRUE(page->tiles()[1]->isCurrent());

    // Segment 2 is dark; segment 1 is light, as the last check shows.
    clickSegment(page->appearancePicker(), 2);
    EXPECT_EQ(rig.appearanceStore->mode().value(), AppearanceMode::dark);
    EXPECT_EQ(rig.defaults.stringForKey(AppearanceStore::key), "dark");
    // The setup itself keeps the system's scheme.
    EXPECT_EQ(colorSchemeOf(&view), systemColorScheme());
    // Setting the store directly moves the picker to segment 1 without a click.
    rig.appearanceStore->setMode(AppearanceMode::light);
    EXPECT_EQ(page->appearancePicker()->currentIndex(), 1);
}

}  // namespace
}  // namespace tembrel
