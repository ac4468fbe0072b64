/*
 * Tests the onboarding setup model: how raw values become steps, each step's navigation row, where
 * Back, the main button, Forward and Skip lead, the progress dots, the first step shown and when
 * permission statuses are read. SetupRig builds each model over scripted capture and listen
 * sources and counts the finish callback's calls, so a test changes a source's state and then
 * observes the model only through its public calls. Permission statuses are read at creation, on
 * onAppear and on refreshPermissions. Changing a source alone, even with virtual time advanced,
 * leaves the model's statuses as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/sim/SimulatedCaptureAccess.h"
#include "support/VirtualTime.h"
#include "ui/setup/model/SetupViewModel.h"

namespace tembrel {
namespace {

using Step = OnboardingStep;

// Capture source whose state is whatever the test assigns; a request completes at once with true.
class ScriptedCapture final : public AudioCaptureAccess {
public:
    AudioCaptureAccessState state = AudioCaptureAccessState::unknown;
    AudioCaptureAccessState captureAccess() const override { return state; }
    void requestCaptureAccess(std::function<void(bool)> completion) override { completion(true); }
};

// Listen source whose preflight returns the test's flag; request does nothing, so only the test
// changes what it reports.
class ScriptedListen final : public ListenEventAccess {
public:
    bool observable = false;
    bool preflight() const override { return observable; }
    void request() override {}
};

// The finish lambda captures this, so the rig must outlive its model; each test declares the rig
// before the model, which is therefore destroyed first.
struct SetupRig {
    test::VirtualTime time;
    std::shared_ptr<ScriptedCapture> capture = std::make_shared<ScriptedCapture>();
    std::shared_ptr<ScriptedListen> listen = std::make_shared<ScriptedListen>();
    int finished = 0;
    // startAtPermissions takes effect only on onAppear; until then the step is welcome.
    std::unique_ptr<SetupViewModel> make(bool startAtPermissions) {
        return std::make_unique<SetupViewModel>(startAtPermissions, [this] { ++finished; },
                                                PermissionSources{capture, listen});
    }
};

TEST(OnboardingStep, RawValuesAndConstruction) {
    struct Case {
        int raw;
        std::optional<Step> step;
    };
    // Raw values 0 to 4 map to the steps in order; any other value, down to INT32_MIN, yields
    // nullopt.
    const Case cases[] = {{0, Step::welcome},     {1, Step::permissions}, {2, Step::features},
                          {3, Step::personalize}, {4, Step::ready},       {5, std::nullopt},
                          {-1, std::nullopt},     {-5, std::nullopt},     {INT32_MIN, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(onboardingStepFromRawValue(c.raw), c.step) << c.raw;
}

TEST(SetupNavigation, EachStepsRow) {
    struct Case {
        Step step;
        SetupNavigationRow row;
    };
    // Welcome differs from the middle steps in its first flag and its title; ready differs in its
    // second flag, its title and its finish action.
    const Case cases[] = {
        {Step::welcome, {false, true, "Get Started", SetupMainAction::goForward}},
        {Step::permissions, {true, true, "Continue", SetupMainAction::goForward}},
        {Step::features, {true, true, "Continue", SetupMainAction::goForward}},
        {Step::personalize, {true, true, "Continue", SetupMainAction::goForward}},
        {Step::ready, {true, false, "Start Using Tembrel", SetupMainAction::finish}},
    };
    for (const Case& c : cases) EXPECT_EQ(setupNavigationRow(c.step), c.row) << rawValue(c.step);
}

TEST(SetupNavigation, ButtonsMoveOneStepOrFinish) {
    // From each step: where Back, the main button and Skip lead, and whether they finish.
    struct Case {
        Step from;
        Step afterBack;
        Step afterMain;
        bool mainFinishes;
    };
    // Back at welcome stays at welcome, and the main button at ready stays at ready but calls
    // finish.
    const Case cases[] = {
        {Step::welcome, Step::welcome, Step::permissions, false},
        {Step::permissions, Step::welcome, Step::features, false},
        {Step::features, Step::permissions, Step::personalize, false},
        {Step::personalize, Step::features, Step::ready, false},
        {Step::ready, Step::personalize, Step::ready, true},
    };
    for (const Case& c : cases) {
        SetupRig rig;
        auto model = rig.make(false);
        // Rewinds to welcome and then steps forward, so each action starts from c.from wherever
        // the previous one left the model.
        auto walkTo = [&] {
            while (model->step().value() != Step::welcome) model->goBack();
            while (model->step().value() != c.from) model->goForward();
        };
        walkTo();
        model->goBack();
        EXPECT_EQ(model->step().value(), c.afterBack) << rawValue(c.from);
        walkTo();
        model->pressMain();
        EXPECT_EQ(model->step().value(), c.afterMain) << rawValue(c.from);
        EXPECT_EQ(rig.finished, c.mainFinishes ? 1 : 0) << rawValue(c.from);
        walkTo();
        model->goForward();
        // Forward at ready stays there and does not call finish, because the count checked after
        // Skip grows by Skip alone.
        EXPECT_EQ(model->step().value(), c.from == Step::ready ? Step::ready : c.afterMain);
        walkTo();
        // Skip calls finish from every step. For example, from ready the main button finishes once
        // and Skip again, so finished is 2.
        model->skip();
        EXPECT_EQ(model->step().value(), c.from) << "Skip never moves the step";
        EXPECT_EQ(rig.finished, c.mainFinishes ? 2 : 1);
    }
}

TEST(SetupNavigation, SkipOnWelcomeFinishesAtOnce) {
    SetupRig rig;
    auto model = rig.make(false);
    model->onAppear();
    model->skip();
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(model->step().value(), Step::welcome);
}

TEST(SetupNavigation, DotsFillTheCurrentStepOnly) {
    struct Case {
        int total;
        int current;
        std::vector<bool> dots;
    };
    // A current index outside 0 to total minus 1 fills no dot, and a total of zero or less gives
    // no dots.
    const Case cases[] = {{5, 0, {true, false, false, false, false}},
                          {5, 4, {false, false, false, false, true}},
                          {5, 7, {false, false, false, false, false}},
                          {3, 1, {false, true, false}},
                          {0, 0, {}},
                          {-2, 0, {}}};
    for (const Case& c : cases) EXPECT_EQ(progressDotsFilled(c.total, c.current), c.dots) << c.total << c.current;

    SetupRig rig;
    auto model = rig.make(false);
    // Only goForward is used, so the steps must come in ascending order; forward at ready never
    // goes back.
    for (Step step : allOnboardingSteps) {
        while (model->step().value() != step) model->goForward();
        const auto dots = model->dots();
        ASSERT_EQ(dots.size(), 5u);
        // Dot i is filled only when i equals the step's raw value; for features (2), only dots[2].
        for (std::size_t i = 0; i < dots.size(); ++i) EXPECT_EQ(dots[i], i == std::size_t(rawValue(step)));
    }
}

TEST(SetupAppear, StartsAtWelcomeOrAtPermissionsWhenAsked) {
    for (bool atPermissions : {false, true}) {
        SetupRig rig;
        auto model = rig.make(atPermissions);
        EXPECT_EQ(model->step().value(), Step::welcome) << "before appearing";
        model->onAppear();
        EXPECT_EQ(model->step().value(), atPermissions ? Step::permissions : Step::welcome);
        if (atPermissions) {
            // Index 1 is the raw value of permissions.
            EXPECT_EQ(model->dots()[1], true);
            model->goBack();
            EXPECT_EQ(model->step().value(), Step::welcome);
        }
    }
}

TEST(SetupAppear, PermissionsAreReadAtCreationOnAppearAndOnRefreshOnly) {
    using Audio = AudioRecordingPermission::Status;
    using Input = InputMonitoringPermission::Status;
    SetupRig rig;
    // A denied capture gives a denied audio status; input is denied too because the listen source
    // starts unobservable.
    rig.capture->state = AudioCaptureAccessState::denied;
    auto model = rig.make(false);
    EXPECT_EQ(model->audioPermission().status().value(), Audio::denied);
    EXPECT_EQ(model->inputPermission().status().value(), Input::denied);

    // Granted elsewhere: nothing changes by itself.
    rig.capture->state = AudioCaptureAccessState::granted;
    rig.listen->observable = true;
    // Sixty seconds of virtual time change nothing, so no timer rereads the sources.
    rig.time.advance(60);
    EXPECT_EQ(model->audioPermission().status().value(), Audio::denied);
    EXPECT_EQ(model->inputPermission().status().value(), Input::denied);

    model->onAppear();
    EXPECT_EQ(model->audioPermission().status().value(), Audio::authorized);
    EXPECT_EQ(model->inputPermission().status().value(), Input::granted);

    rig.listen->observable = false;
    model->goForward();
    model->goForward();
    // Two forwards from welcome reach features; the refresh rereads the input status without
    // moving the step.
    model->refreshPermissions();
    EXPECT_EQ(model->inputPermission().status().value(), Input::denied);
    EXPECT_EQ(model->step().value(), Step::features) << "refresh leaves the step alone";
}

}  // namespace
}  // namespace tembrel
