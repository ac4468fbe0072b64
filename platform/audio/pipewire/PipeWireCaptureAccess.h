#pragma once

#include "platform/audio/AudioCaptureAccess.h"

namespace tembrel {

class PipeWireAudioHardware;

// The right to capture other applications on PipeWire: connected, with the
// "default" metadata visible and writable (what moving their streams needs).
class PipeWireCaptureAccess final : public AudioCaptureAccess {
public:
    // The hardware must outlive this object.
    explicit PipeWireCaptureAccess(PipeWireAudioHardware& hardware) : hardware_(hardware) {}

    AudioCaptureAccessState captureAccess() const override;
    // Waits for the daemon to answer what was asked so far, then reports.
    void requestCaptureAccess(std::function<void(bool granted)> completion) override;

private:
    PipeWireAudioHardware& hardware_;
};

}  // namespace tembrel
