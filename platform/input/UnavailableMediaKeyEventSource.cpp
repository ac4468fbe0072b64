/*
 * Starting is refused with false on every call; logged_ lets only the first call log the reason.
 */
#include "platform/input/UnavailableMediaKeyEventSource.h"

#include "platform/core/Log.h"

namespace tembrel {

bool UnavailableMediaKeyEventSource::start(Handler) {
    if (!logged_) {
        logged_ = true;
        logLine("Tembrel: media keys are unavailable: " + reason_);
    }
    return false;
}

}  // namespace tembrel
