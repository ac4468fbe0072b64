#pragma once

#include <string>
#include <vector>

namespace tembrel {

// The privacy points both the setup and the settings pass, in display order.
const std::vector<std::string>& privacyPoints();

// The points a privacy notice shows: all in the full form, at most the first
// three in the compact form.
std::vector<std::string> shownPrivacyPoints(const std::vector<std::string>& points, bool compact);

// How each form of the notice is drawn (sizes in logical pixels).
struct PrivacyNoticeStyle {
    int spacing = 6;
    double headingSize = 15;
    bool headingBold = true;       // else semibold
    bool headingInAccent = true;   // else the secondary colour
    double pointSize = 11;
    int padding = 12;
    bool cardBackground = true;    // else clear
    double cornerRadius = 8;

    bool operator==(const PrivacyNoticeStyle&) const = default;
};

PrivacyNoticeStyle privacyNoticeStyle(bool compact);

inline constexpr const char* privacyHeading = "Your privacy";
inline constexpr const char* privacyHeadingSymbol = "lock.shield.fill";

}  // namespace tembrel
