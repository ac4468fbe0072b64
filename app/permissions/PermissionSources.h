#pragma once

#include <memory>

#include "platform/audio/AudioCaptureAccess.h"
#include "platform/input/ListenEventAccess.h"

namespace tembrel {

// Where the two privacy permissions read their state. The views that show
// the permissions make their own pair of permission objects from these.
// Either may be absent: no audio back end, or no way to observe keys.
struct PermissionSources {
    std::shared_ptr<AudioCaptureAccess> audioCapture;
    std::shared_ptr<ListenEventAccess> listenEvents;
};

}  // namespace tembrel
