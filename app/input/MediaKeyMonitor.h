#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input/MediaKeyEventSource.h"
#include "platform/input/SystemDefinedEvent.h"

namespace tembrel {

// Watches the keyboard's volume and mute keys and runs the callback of each
// press; the keys are never consumed, so the desktop still acts on them.
// Main thread only.
class MediaKeyMonitor : public std::enable_shared_from_this<MediaKeyMonitor> {
public:
    static constexpr std::int32_t NX_KEYTYPE_SOUND_UP = 0;
    static constexpr std::int32_t NX_KEYTYPE_SOUND_DOWN = 1;
    static constexpr std::int32_t NX_KEYTYPE_MUTE = 7;
    static constexpr std::int16_t NX_SUBTYPE_AUX_CONTROL_BUTTONS = 8;

    // Without a source nothing is ever observed.
    explicit MediaKeyMonitor(std::shared_ptr<MediaKeyEventSource> source = nullptr) : source_(std::move(source)) {}
    virtual ~MediaKeyMonitor() = default;
    MediaKeyMonitor(const MediaKeyMonitor&) = delete;
    MediaKeyMonitor& operator=(const MediaKeyMonitor&) = delete;

    std::function<void()> onVolumeUp;
    std::function<void()> onVolumeDown;
    std::function<void()> onMute;

    virtual void start();
    virtual void stop();
    // Key-down events of the auxiliary control buttons run their callback;
    // auto-repeated presses act too. Everything else is ignored.
    void handle(const SystemDefinedEvent& event);

    bool isStarted() const { return started_; }

private:
    std::shared_ptr<MediaKeyEventSource> source_;
    bool started_ = false;
};

}  // namespace tembrel
