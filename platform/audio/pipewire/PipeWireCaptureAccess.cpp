/*
 * Maps whether the PipeWire hardware can capture other applications onto granted or denied; a
 * request first lets the daemon catch up, then answers at once.
 */
#include "platform/audio/pipewire/PipeWireCaptureAccess.h"

#include <utility>

#include "platform/audio/pipewire/PipeWireAudioHardware.h"

namespace tembrel {

AudioCaptureAccessState PipeWireCaptureAccess::captureAccess() const {
    return hardware_.canCaptureOtherApplications() ? AudioCaptureAccessState::granted
                                                   : AudioCaptureAccessState::denied;
}

void PipeWireCaptureAccess::requestCaptureAccess(std::function<void(bool granted)> completion) {
    hardware_.roundTrip();
    // The completion runs before this method returns, whatever the round trip's outcome.
    completion(hardware_.canCaptureOtherApplications());
}

}  // namespace tembrel
