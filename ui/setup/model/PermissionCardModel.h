#pragma once

#include <string>

#include "app/permissions/AudioRecordingPermission.h"
#include "app/permissions/InputMonitoringPermission.h"

namespace tembrel {

// The colour of a permission's status dot.
enum class PermissionDot { green, orange };

// One permission card of the setup's permissions page: title, status text and
// dot, and what the permission is for. The card offers Request Access whatever
// the status, except where asking can do nothing at all (key events in a
// session without X11); there is no settings page to open on this desktop.
struct PermissionCardModel {
    std::string title;
    std::string statusText;
    PermissionDot dot = PermissionDot::orange;
    std::string description;
    bool offersRequest = true;

    bool operator==(const PermissionCardModel&) const = default;
};

PermissionCardModel audioRecordingCard(AudioRecordingPermission::Status status);
PermissionCardModel inputMonitoringCard(InputMonitoringPermission::Status status);

}  // namespace tembrel
