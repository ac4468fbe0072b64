/*
 * Implements the setup's step moves and finish hooks. The step changes only through goBack,
 * goForward and onAppear, and the two moves stay inside the five steps because they go through
 * onboardingStepFromRawValue. An empty finish callback is simply skipped.
 */
#include "ui/setup/model/SetupViewModel.h"

namespace tembrel {

SetupViewModel::SetupViewModel(bool startAtPermissions, std::function<void()> onFinish,
                               const PermissionSources& sources)
    : startAtPermissions_(startAtPermissions),
      onFinish_(std::move(onFinish)),
      audioPermission_(sources.audioCapture),
      inputPermission_(sources.listenEvents) {}

void SetupViewModel::goBack() {
    // On welcome, raw 0 minus 1 is -1, which converts to none, so the step stays.
    if (auto previous = onboardingStepFromRawValue(rawValue(step_.value()) - 1)) step_ = *previous;
}

void SetupViewModel::goForward() {
    const int next = rawValue(step_.value()) + 1;
    if (auto step = onboardingStepFromRawValue(next)) step_ = *step;
}

void SetupViewModel::skip() {
    if (onFinish_) onFinish_();
}

void SetupViewModel::pressMain() {
    // Reads the row for the current step, so on ready the button finishes and leaves the step as
    // it is.
    if (navigation().mainAction == SetupMainAction::finish) {
        if (onFinish_) onFinish_();
    } else {
        goForward();
    }
}

void SetupViewModel::onAppear() {
    refreshPermissions();
    // Permissions are refreshed first, so a setup opened straight on the permissions page shows
    // current statuses.
    if (startAtPermissions_) step_ = OnboardingStep::permissions;
}

void SetupViewModel::refreshPermissions() {
    audioPermission_.refresh();
    inputPermission_.refresh();
}

}  // namespace tembrel
