/*
 * Keeps a published capture-access status in a shared block, so a late answer to a request finds
 * nothing to write once the permission object is gone; refresh reads the back end directly, while
 * request waits for its callback.
 */
#include "app/permissions/AudioRecordingPermission.h"

namespace tembrel {

namespace {

AudioRecordingPermission::Status statusFor(AudioCaptureAccessState state) {
    switch (state) {
        case AudioCaptureAccessState::granted: return AudioRecordingPermission::Status::authorized;
        case AudioCaptureAccessState::denied: return AudioRecordingPermission::Status::denied;
        case AudioCaptureAccessState::unknown: return AudioRecordingPermission::Status::unknown;
    }
    // Reached only for a value outside the three enumerators, which reads as unknown.
    return AudioRecordingPermission::Status::unknown;
}

}  // namespace

AudioRecordingPermission::AudioRecordingPermission(std::shared_ptr<AudioCaptureAccess> access, RunLoop& mainQueue)
    : access_(std::move(access)), mainQueue_(mainQueue) {
    refresh();
}

void AudioRecordingPermission::refresh() {
    if (!access_) {
        logger_.fault("Capture access check unavailable — no audio back end");
        return;
    }
    shared_->status = statusFor(access_->captureAccess());
}

void AudioRecordingPermission::request() {
    if (!access_) {
        logger_.fault("Capture access request unavailable — no audio back end");
        return;
    }
    // The completion may run on the back end's thread: it only copies a weak
    // reference and hops to the main queue, where the object may be gone.
    RunLoop* queue = &mainQueue_;
    // The lambdas capture a weak reference and the queue pointer, never this.
    std::weak_ptr<Shared> weak = shared_;
    access_->requestCaptureAccess([queue, weak](bool granted) {
        queue->post([weak, granted] {
            if (auto shared = weak.lock()) shared->status = granted ? Status::authorized : Status::denied;
        });
    });
}

// Tries each status's raw value in turn: "denied" returns denied, while "Denied" matches nothing
// and returns nullopt.
std::optional<AudioRecordingPermission::Status> audioRecordingStatusFromRawValue(std::string_view raw) {
    for (auto status : {AudioRecordingPermission::Status::unknown, AudioRecordingPermission::Status::denied,
                        AudioRecordingPermission::Status::authorized})
        if (rawValue(status) == raw) return status;
    return std::nullopt;
}

}  // namespace tembrel
