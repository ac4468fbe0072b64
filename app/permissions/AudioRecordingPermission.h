#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/audio/AudioCaptureAccess.h"
#include "platform/core/Log.h"
#include "platform/core/Published.h"
#include "platform/core/RunLoop.h"

namespace tembrel {

// Whether the program may capture other applications' audio, as the audio
// back end reports it. Only shown: nothing waits for it. Main thread only;
// the back end's answer to a request may come from any thread and is moved
// onto the main queue, where it is dropped if this object is gone by then.
class AudioRecordingPermission {
public:
    enum class Status { unknown, denied, authorized };

    // Reads the state at once (refresh). Without a back end the status stays
    // unknown and each refresh or request logs that the check is unavailable.
    explicit AudioRecordingPermission(std::shared_ptr<AudioCaptureAccess> access,
                                      RunLoop& mainQueue = RunLoop::main());

    const Published<Status>& status() const { return shared_->status; }

    // Reads the current state without trying anything; publishes even when
    // it did not change.
    void refresh();
    // Asks the back end to try again; the answer sets authorized or denied later.
    void request();

private:
    struct Shared {
        Published<Status> status{Status::unknown};
    };

    std::shared_ptr<AudioCaptureAccess> access_;
    RunLoop& mainQueue_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    Logger logger_{"com.orsalin.tembrel", "AudioRecordingPermission"};
};

constexpr std::string_view rawValue(AudioRecordingPermission::Status status) {
    switch (status) {
        case AudioRecordingPermission::Status::unknown: return "unknown";
        case AudioRecordingPermission::Status::denied: return "denied";
        case AudioRecordingPermission::Status::authorized: return "authorized";
    }
    return "unknown";
}

// Exact, case-sensitive match of a raw value.
std::optional<AudioRecordingPermission::Status> audioRecordingStatusFromRawValue(std::string_view raw);

}  // namespace tembrel
