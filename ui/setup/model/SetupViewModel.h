#pragma once

#include <functional>

#include "app/permissions/AudioRecordingPermission.h"
#include "app/permissions/InputMonitoringPermission.h"
#include "app/permissions/PermissionSources.h"
#include "platform/core/Published.h"
#include "ui/setup/model/OnboardingStep.h"
#include "ui/setup/model/SetupNavigation.h"

namespace tembrel {

// The first-run setup's state and rules: the current step, Back, Skip and the
// main button, what happens when the view appears, and its own pair of
// permission objects (made when the view is made, separate from the settings
// panel's). Everything else the pages change belongs to other stores.
class SetupViewModel {
public:
    SetupViewModel(bool startAtPermissions, std::function<void()> onFinish, const PermissionSources& sources);

    const Published<OnboardingStep>& step() const { return step_; }
    SetupNavigationRow navigation() const { return setupNavigationRow(step_.value()); }
    std::vector<bool> dots() const { return progressDotsFilled(setupDotCount, rawValue(step_.value())); }

    AudioRecordingPermission& audioPermission() { return audioPermission_; }
    InputMonitoringPermission& inputPermission() { return inputPermission_; }

    // One step back; nothing on the first step.
    void goBack();
    // One step on; nothing on the last step.
    void goForward();
    // Skip: finishes without touching the step.
    void skip();
    // The main button: on to the next step, or finish on the last.
    void pressMain();

    // When the view appears in its window: both permissions read again, then
    // the permissions step when asked to start there.
    void onAppear();
    // The "Refresh Status" button: both permissions read again, the step stays.
    void refreshPermissions();

private:
    bool startAtPermissions_;
    std::function<void()> onFinish_;
    AudioRecordingPermission audioPermission_;
    InputMonitoringPermission inputPermission_;
    Published<OnboardingStep> step_{OnboardingStep::welcome};
};

}  // namespace tembrel
