/*
 * Turns system-defined events from the source into the three volume-key callbacks; start registers
 * a handler that reaches the monitor only through a weak reference, so events arriving after the
 * monitor is destroyed are dropped.
 */
#include "app/input/MediaKeyMonitor.h"

namespace tembrel {

void MediaKeyMonitor::start() {
    if (!source_) return;
    // weak_from_this is empty unless the monitor is owned by a shared_ptr, and then no event ever
    // reaches handle.
    const std::weak_ptr<MediaKeyMonitor> weak = weak_from_this();
    started_ = source_->start([weak](const SystemDefinedEvent& event) {
        if (auto monitor = weak.lock()) monitor->handle(event);
    });
}

void MediaKeyMonitor::stop() {
    // The source is told to stop only after a start it accepted.
    if (source_ && started_) source_->stop();
    started_ = false;
}

void MediaKeyMonitor::handle(const SystemDefinedEvent& event) {
    if (event.subtype != NX_SUBTYPE_AUX_CONTROL_BUTTONS) return;
    // Unsigned masks: a word with its sign bit set still splits into its fields.
    const auto data1 = static_cast<std::uint64_t>(event.data1);
    // For data1 0x00070A00 the key code is 7, the mute key, and the state byte 0x0A is what gets
    // compared with auxKeyDownState.
    const std::uint64_t keyCode = (data1 & 0xFFFF0000u) >> 16;
    const std::uint64_t keyState = (data1 & 0xFF00u) >> 8;
    if (keyState != auxKeyDownState) return;
    const std::function<void()>* callback = nullptr;
    if (keyCode == static_cast<std::uint64_t>(NX_KEYTYPE_SOUND_UP)) callback = &onVolumeUp;
    else if (keyCode == static_cast<std::uint64_t>(NX_KEYTYPE_SOUND_DOWN)) callback = &onVolumeDown;
    else if (keyCode == static_cast<std::uint64_t>(NX_KEYTYPE_MUTE)) callback = &onMute;
    if (callback && *callback) (*callback)();
}

}  // namespace tembrel
