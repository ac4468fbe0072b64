#pragma once

#include "platform/audio/AudioCaptureAccess.h"

namespace tembrel {

// The simulated hardware captures every simulated process: always granted.
class SimulatedCaptureAccess final : public AudioCaptureAccess {
public:
    AudioCaptureAccessState captureAccess() const override { return AudioCaptureAccessState::granted; }
    void requestCaptureAccess(std::function<void(bool granted)> completion) override { completion(true); }
};

}  // namespace tembrel
