#pragma once

#include <string>
#include <vector>

#include "app/permissions/AudioRecordingPermission.h"
#include "app/permissions/InputMonitoringPermission.h"
#include "platform/system/BundleInfo.h"
#include "ui/setup/model/PermissionCardModel.h"

namespace tembrel {

// The settings panel's switches.
enum class SettingsToggle { autoSwitch, openAtLogin, lowerDuringCalls, showSoundControls, scrollOnIcon, checkUpdates };

// A switch's title and the caption under it.
struct SettingsToggleTexts {
    std::string title;
    std::string caption;
    bool operator==(const SettingsToggleTexts&) const = default;
};

// The texts of a switch; the update switch names the host of the update feed.
SettingsToggleTexts settingsToggleTexts(SettingsToggle toggle, const std::string& updateFeedURL = {});

// "Tembrel checks <host> for new versions."; the host is the address's
// authority without user information or port.
std::string updatesCaption(const std::string& updateFeedURL);

// One permission's row: title, status text and dot colour.
struct SettingsPermissionRow {
    std::string title;
    std::string statusText;
    PermissionDot dot = PermissionDot::orange;
    bool operator==(const SettingsPermissionRow&) const = default;
};

SettingsPermissionRow audioPermissionRow(AudioRecordingPermission::Status status);
SettingsPermissionRow inputPermissionRow(InputMonitoringPermission::Status status);

// The duck level as a percentage: level × 100 in single precision, truncated.
// A stored level that is not finite shows the default level's text, which is
// also what the slider then starts from.
std::string duckLevelText(float level);
float shownDuckLevel(float level);

// A support link; links whose address the build left empty are not offered.
struct SupportLink {
    std::string title;
    std::string url;
    bool operator==(const SupportLink&) const = default;
};
std::vector<SupportLink> supportLinks(const std::string& donationURL, const std::string& otherAppsURL);

// "Version <short version> (<build number>)", with "1.0" and "1" standing in
// for an entry that is missing or not text.
std::string settingsVersionString(const BundleInfo& bundle);

}  // namespace tembrel
