/*
 * Produces the panel's user-facing strings from plain inputs. These cover the title and caption
 * for each toggle, the update caption naming the feed's host, and the title, status and dot for
 * each permission row. They also cover the duck-level percentage, the list of support links and
 * the version line. Apart from the platform text lookups and the bundle read, each function
 * depends only on its arguments.
 */
#include "ui/settings/model/SettingsTexts.h"

#include <cmath>

#include "engine/settings/AppSettings.h"
#include "ui/common/model/Percentage.h"
#include "ui/common/model/PlatformTexts.h"

namespace tembrel {

SettingsToggleTexts settingsToggleTexts(SettingsToggle toggle, const std::string& updateFeedURL) {
    switch (toggle) {
        case SettingsToggle::autoSwitch:
            return {"Auto-switch to AirPods", "Switch to AirPods or other Bluetooth audio as soon as they connect."};
        case SettingsToggle::openAtLogin:
            return {"Open at login", platformText("Start Tembrel automatically when you log in to your Mac.")};
        case SettingsToggle::lowerDuringCalls:
            return {"Lower other apps during calls",
                    "Turns music and videos down while someone's talking in Zoom, Teams, Discord, Slack or Skype."};
        case SettingsToggle::showSoundControls:
            return {"Show sound controls", "Bass, treble and voice options in each app's expanded row."};
        case SettingsToggle::scrollOnIcon:
            return {platformText("Scroll on menu bar icon"),
                    platformText("Scroll over the Tembrel menu bar icon to change the output volume.")};
        case SettingsToggle::checkUpdates: return {"Check automatically", updatesCaption(updateFeedURL)};
    }
    // Reached only for a value outside the enum; it returns empty texts.
    return {};
}

std::string updatesCaption(const std::string& updateFeedURL) {
    std::string host = updateFeedURL;
    if (const auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
    // When none of those characters is present, find_first_of returns npos and substr keeps the
    // whole string.
    host = host.substr(0, host.find_first_of("/?#"));
    if (const auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // A bracketed IPv6 address keeps its colons; otherwise the port goes.
    if (!host.empty() && host.front() == '[') {
        // "[::1]:80" becomes "[::1]"; with no closing bracket the whole remainder is kept.
        host = host.substr(0, host.find(']') == std::string::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return "Tembrel checks " + host + " for new versions.";
}

SettingsPermissionRow audioPermissionRow(AudioRecordingPermission::Status status) {
    using Status = AudioRecordingPermission::Status;
    // The default is orange with "Not requested", kept for any status other than denied or
    // authorized.
    SettingsPermissionRow row{"System Audio Recording", "Not requested", PermissionDot::orange};
    if (status == Status::denied) row.statusText = "Denied";
    if (status == Status::authorized) {
        row.statusText = "Granted";
        row.dot = PermissionDot::green;
    }
    return row;
}

SettingsPermissionRow inputPermissionRow(InputMonitoringPermission::Status status) {
    using Status = InputMonitoringPermission::Status;
    switch (status) {
        case Status::granted: return {"Input Monitoring", "Granted", PermissionDot::green};
        case Status::denied: return {"Input Monitoring", "Not granted", PermissionDot::orange};
        case Status::unavailable: return {"Input Monitoring", "Needs X11", PermissionDot::orange};
    }
    // Reached only for a value outside the enum; it reads as not granted.
    return {"Input Monitoring", "Not granted", PermissionDot::orange};
}

// NaN or an infinity shows as the default duck level instead.
float shownDuckLevel(float level) { return std::isfinite(level) ? level : AppSettings::defaultDuckLevel; }

std::string duckLevelText(float level) { return percentageText(shownDuckLevel(level)); }

std::vector<SupportLink> supportLinks(const std::string& donationURL, const std::string& otherAppsURL) {
    std::vector<SupportLink> links;
    // The donation link comes first, then other apps; each appears only when its address is
    // non-empty.
    if (!donationURL.empty()) links.push_back({"Support the developer ☕", donationURL});
    if (!otherAppsURL.empty()) links.push_back({"Try our other apps →", otherAppsURL});
    return links;
}

std::string settingsVersionString(const BundleInfo& bundle) {
    auto text = [&bundle](const char* key, const char* fallback) {
        const PreferenceValue* value = bundle.object(key);
        const std::string* s = value ? value->getIf<std::string>() : nullptr;
        // A missing key or a non-string value uses the fallback, so an empty bundle gives "Version
        // 1.0 (1)".
        return s ? *s : std::string(fallback);
    };
    return "Version " + text(BundleInfo::shortVersionKey, "1.0") + " (" + text(BundleInfo::buildNumberKey, "1") + ")";
}

}  // namespace tembrel
