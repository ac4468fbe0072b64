#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tembrel {

// The pages of the first-run setup, in the order they are shown.
enum class OnboardingStep : int { welcome = 0, permissions = 1, features = 2, personalize = 3, ready = 4 };

inline constexpr std::array<OnboardingStep, 5> allOnboardingSteps = {
    OnboardingStep::welcome, OnboardingStep::permissions, OnboardingStep::features, OnboardingStep::personalize,
    OnboardingStep::ready};

constexpr int rawValue(OnboardingStep step) { return static_cast<int>(step); }

// The step with that raw value; compared as unsigned, so negatives give none too.
constexpr std::optional<OnboardingStep> onboardingStepFromRawValue(int raw) {
    if (static_cast<std::uint32_t>(raw) >= allOnboardingSteps.size()) return std::nullopt;
    return allOnboardingSteps[static_cast<std::size_t>(raw)];
}

}  // namespace tembrel
