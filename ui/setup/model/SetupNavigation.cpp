/*
 * Maps each setup step to its navigation row and builds the progress-dot flags, both purely from
 * their arguments.
 */
#include "ui/setup/model/SetupNavigation.h"

namespace tembrel {

SetupNavigationRow setupNavigationRow(OnboardingStep step) {
    SetupNavigationRow row;
    row.backShown = step != OnboardingStep::welcome;
    row.skipShown = step != OnboardingStep::ready;
    switch (step) {
        case OnboardingStep::welcome: row.mainTitle = "Get Started"; break;
        case OnboardingStep::ready:
            row.mainTitle = "Start Using Tembrel";
            row.mainAction = SetupMainAction::finish;
            break;
        // Permissions, features and personalize land here and keep the default goForward action.
        default: row.mainTitle = "Continue"; break;
    }
    return row;
}

std::vector<bool> progressDotsFilled(int total, int current) {
    std::vector<bool> dots;
    // A current outside 0 to total-1 fills no dot; for example, total 5 and current 5 give five
    // false.
    for (int i = 0; i < total; ++i) dots.push_back(i == current);
    return dots;
}

}  // namespace tembrel
