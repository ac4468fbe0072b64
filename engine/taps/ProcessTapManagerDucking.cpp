// Call ducking: other applications glide to the duck level while a call is heard.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/taps/ProcessTapManager.h"

namespace tembrel {

namespace {

constexpr std::array<std::string_view, 9> kCallPrefixes{
    "us.zoom",           "com.microsoft.teams",     "com.apple.FaceTime",
    "com.hnc.Discord",   "com.tinyspeck.slackmacgap", "com.cisco.webexmeetings",
    "com.webex",         "com.skype",               "com.apple.TelephonyUtilities",
};
constexpr float kHeardThreshold = 0.02f;
constexpr double kHoldSeconds = 1.5;
constexpr float kLowestDuckLevel = 0.05f;

}  // namespace

bool ProcessTapManager::isCallApplication(const std::optional<std::string>& bundleID) {
    if (!bundleID) return false;
    return std::any_of(kCallPrefixes.begin(), kCallPrefixes.end(),
                       [&](std::string_view prefix) { return bundleID->starts_with(prefix); });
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
