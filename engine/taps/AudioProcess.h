#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings/AppAudioPref.h"
#include "platform/workspace/RunningApplication.h"

namespace tembrel {

// One row of the application list: a tapped process standing for its application.
struct AudioProcess {
    std::int32_t id = 0;  // the pid; the row's identity
    std::string name;
    std::optional<std::string> bundleIdentifier;
    float volume = 1.0f;
    bool isMuted = false;
    bool isPinned = false;
    bool isActive = true;
    std::optional<std::string> outputDeviceUID;  // none: follows the target output device
    AppEQ eq;
    std::optional<AppIcon> icon;

    // The icon is left out, so a changed icon alone does not republish the list.
    bool operator==(const AudioProcess& other) const {
        return id == other.id && name == other.name && bundleIdentifier == other.bundleIdentifier &&
               volume == other.volume && isMuted == other.isMuted && isPinned == other.isPinned &&
               isActive == other.isActive && outputDeviceUID == other.outputDeviceUID && eq == other.eq;
    }
};

// A pinned application waiting in the drawer while it is not listed.
struct PinnedApp {
    std::string bundleID;  // the identity
    std::string name;
    std::optional<AppIcon> icon;
    bool isRunning = false;
    float volume = 1.0f;
    bool isMuted = false;

    bool operator==(const PinnedApp& other) const {
        return bundleID == other.bundleID && name == other.name && isRunning == other.isRunning &&
               volume == other.volume && isMuted == other.isMuted;
    }
};

}  // namespace tembrel
