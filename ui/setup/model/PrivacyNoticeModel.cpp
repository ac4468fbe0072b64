#include "ui/setup/model/PrivacyNoticeModel.h"

#include "ui/common/model/PlatformTexts.h"

namespace tembrel {

namespace {

// A replaced word can open the sentence ("the system may show ...").
std::string sentence(std::string_view designed) {
    std::string text = platformText(designed);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

const std::vector<std::string>& privacyPoints() {
    static const std::vector<std::string> points = {
        sentence("Audio is adjusted live on your Mac and played straight back out — it's never recorded or "
                     "saved."),
        "Your microphone is never used.",
        // This build has no update check: it connects to nothing at all.
        "No accounts, analytics or tracking. Tembrel doesn't collect or send any of your data — it never connects "
        "to the internet.",
        // The audio server counts the pass-through as recording, which desktops show as microphone use.
        "Your desktop may show a microphone indicator while Tembrel is adjusting app volumes. That's normal for "
        "this permission.",
    };
    return points;
}

std::vector<std::string> shownPrivacyPoints(const std::vector<std::string>& points, bool compact) {
    if (!compact || points.size() <= 3) return points;
    return {points.begin(), points.begin() + 3};
}

PrivacyNoticeStyle privacyNoticeStyle(bool compact) {
    if (!compact) return {};
    return {.spacing = 4,
            .headingSize = 11,
            .headingBold = false,
            .headingInAccent = false,
            .pointSize = 10,
            .padding = 0,
            .cardBackground = false,
            .cornerRadius = 8};
}

}  // namespace tembrel
