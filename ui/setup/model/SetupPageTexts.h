#pragma once

#include <string>
#include <vector>

#include "app/AppDisplayMode.h"

namespace tembrel {

// The fixed texts of the setup's pages, with the words for this desktop.

struct SetupWelcomeTexts {
    std::string title;
    std::string body;
    std::string privacyLine;
};
SetupWelcomeTexts setupWelcomeTexts();

// The four switches of the features page, in screen order.
enum class SetupOption { openAtLogin, lowerDuringCalls, showSoundControls, scrollOnIcon };

struct SetupOptionRow {
    SetupOption option;
    std::string title;
    std::string caption;
};
const std::vector<SetupOptionRow>& setupOptionRows();

struct SetupTip {
    std::string symbol;
    std::string title;
    std::string text;
};
const std::vector<SetupTip>& setupTips();

// The display-mode picker's segments and the caption under it for a mode.
std::string displayModeSegmentTitle(AppDisplayMode mode);
std::string displayModeCaption(AppDisplayMode mode);

// The closing text of the ready page (the same whatever mode was picked).
std::string setupReadyText();

}  // namespace tembrel
