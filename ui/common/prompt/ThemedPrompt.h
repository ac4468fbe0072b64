#pragma once

#include <optional>
#include <string>

#include "ui/common/model/ThemedPromptResult.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

// Asks for one line of text in a small application-modal panel in the
// program's own look, and returns the answer once the user has given one.
// The run loop is in its modal mode meanwhile, so timers of the default mode
// wait; Qt keeps processing other events, so callers must expect their own
// widgets to have been rebuilt when this returns, and read the stores again.
namespace ThemedPrompt {

using Result = ThemedPromptResult;

Result show(const std::string& title, const std::string& message, const std::string& initialText,
            const std::string& placeholder, const std::string& saveTitle,
            const std::optional<std::string>& resetTitle, const ThemeLook& look = ThemeLook::of(AppIconTheme::blue));

// Tells the user something in the same panel, without a text field, with
// one button; returns once the user has read it.
void inform(const std::string& title, const std::string& message, const std::string& buttonTitle,
            const ThemeLook& look = ThemeLook::of(AppIconTheme::blue));

// The look read from the program's theme and appearance stores at the moment
// of the call; either may be absent (blue, following the system).
Result show(const std::string& title, const std::string& message, const std::string& initialText,
            const std::string& placeholder, const std::string& saveTitle,
            const std::optional<std::string>& resetTitle, const AppIconManager* icons,
            const AppearanceStore* appearance);

}  // namespace ThemedPrompt

}  // namespace tembrel
