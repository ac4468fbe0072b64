// Call ducking: other applications glide to the duck level while a call is heard.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/taps/ProcessTapManager.h"

namespace tembrel {

namespace {

// Call applications as Linux knows them: by Flatpak id, desktop-file id or program
// name, compared in the case they come in. An entry ending in "." is a vendor's
// namespace (every Flatpak of that vendor); any other entry is a name, which also
// covers its variants ("discord-canary", "teams-for-linux", "ts3client_linux_amd64").
constexpr std::array<std::string_view, 34> kCallApplications{
    // Zoom
    "us.zoom.", "zoom", "Zoom",
    // Teams (Microsoft's own client and the community one)
    "com.microsoft.Teams", "com.github.IsmaelMartinez.teams_for_linux", "teams",
    // Discord
    "com.discordapp.", "discord", "Discord",
    // Slack
    "com.slack.", "slack",
    // Skype
    "com.skype.", "skypeforlinux",
    // Signal
    "org.signal.Signal", "signal-desktop",
    // Element
    "im.riot.Riot", "io.element.Element", "element-desktop",
    // Telegram
    "org.telegram.desktop", "telegram-desktop", "Telegram",
    // Jitsi Meet
    "org.jitsi.jitsi-meet", "jitsi-meet",
    // Mumble
    "info.mumble.Mumble", "mumble",
    // TeamSpeak
    "com.teamspeak.TeamSpeak", "TeamSpeak", "ts3client",
    // GNOME Calls, Linphone, Webex
    "org.gnome.Calls", "gnome-calls", "org.linphone.desktop", "linphone", "webex", "Webex",
};

bool namesCallApplication(std::string_view id, std::string_view entry) {
    if (!id.starts_with(entry)) return false;
    if (entry.ends_with('.') || id.size() == entry.size()) return true;
    const char next = id[entry.size()];
    return next == '-' || next == '_' || next == '.';
}

constexpr float kHeardThreshold = 0.02f;
constexpr double kHoldSeconds = 1.5;
constexpr float kLowestDuckLevel = 0.05f;

}  // namespace

bool ProcessTapManager::isCallApplication(const std::optional<std::string>& bundleID) {
    if (!bundleID) return false;
    return std::any_of(kCallApplications.begin(), kCallApplications.end(),
                       [&](std::string_view entry) { return namesCallApplication(*bundleID, entry); });
}

void ProcessTapManager::updateDucking() {
    bool heard = false;
    for (const auto& [pid, tap] : taps_) {
        if (!isCallApplication(tap.bundleID)) continue;
        heard = heard || tap.control->recentPeak.load(std::memory_order_relaxed) > kHeardThreshold;
        tap.control->recentPeak.store(0.0f, std::memory_order_relaxed);
    }
    const TimePoint now = loop_.now();
    if (heard) lastCallActivity_ = now;

    float target = 1.0f;
    if (settings_.autoDuckEnabled().value() && lastCallActivity_ && now - *lastCallActivity_ < seconds(kHoldSeconds)) {
        const float level = settings_.duckLevel().value();
        // A level that is not a number would pass both bounds; the default level stands in.
        target = std::isnan(level) ? AppSettings::defaultDuckLevel
                                   : std::max(std::min(level, 1.0f), kLowestDuckLevel);
    }
    for (const auto& [pid, tap] : taps_) {
        if (isCallApplication(tap.bundleID)) continue;
        if (tap.control->duckTarget.load(std::memory_order_relaxed) != target)
            tap.control->duckTarget.store(target, std::memory_order_relaxed);
    }
}

}  // namespace tembrel
