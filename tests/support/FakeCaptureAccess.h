#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/audio/AudioCaptureAccess.h"

namespace tembrel::test {

// An audio back end whose capture state the test sets; requests wait until
// the test answers them, from whatever thread it likes.
class FakeCaptureAccess final : public AudioCaptureAccess {
public:
    AudioCaptureAccessState state = AudioCaptureAccessState::unknown;

    AudioCaptureAccessState captureAccess() const override { return state; }
    void requestCaptureAccess(std::function<void(bool)> completion) override {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(completion));
    }

    std::size_t pendingRequests() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }
    // Answers the oldest request on the calling thread.
    void answer(bool granted) {
        std::function<void(bool)> completion;
        {
            std::lock_guard lock(mutex_);
            completion = std::move(pending_.front());
            pending_.erase(pending_.begin());
        }
        completion(granted);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void(bool)>> pending_;
};

}  // namespace tembrel::test
