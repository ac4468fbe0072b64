#pragma once

#include <string>
#include <vector>

#include "ui/setup/model/OnboardingStep.h"

namespace tembrel {

// What the setup's main button does.
enum class SetupMainAction { goForward, finish };

// The row under the progress dots for one step: Back, Skip and the main button.
struct SetupNavigationRow {
    bool backShown = false;
    bool skipShown = false;
    std::string mainTitle;
    SetupMainAction mainAction = SetupMainAction::goForward;

    bool operator==(const SetupNavigationRow&) const = default;
};

SetupNavigationRow setupNavigationRow(OnboardingStep step);

// The progress dots: one per index below total (none for a negative total),
// true where the dot is filled with the accent colour.
std::vector<bool> progressDotsFilled(int total, int current);

// The setup always shows five dots, whatever the number of steps.
inline constexpr int setupDotCount = 5;

}  // namespace tembrel
