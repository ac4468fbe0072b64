#pragma once

#include <functional>

namespace tembrel {

// Whether the audio back end may capture other applications' audio: it is
// connected with that right (granted), the connection or the capture was
// refused (denied, e.g. a sandbox without the portal's permission), or no
// connection has been tried yet (unknown).
enum class AudioCaptureAccessState { unknown, denied, granted };

// What an audio back end tells about its right to capture other applications.
class AudioCaptureAccess {
public:
    virtual ~AudioCaptureAccess() = default;

    // The state now, without trying anything. Main thread.
    virtual AudioCaptureAccessState captureAccess() const = 0;
    // Tries again to connect with the right to capture; called on the main
    // thread. The completion runs exactly once, on any thread (the back end's
    // own included), with whether the right was granted.
    virtual void requestCaptureAccess(std::function<void(bool granted)> completion) = 0;
};

}  // namespace tembrel
