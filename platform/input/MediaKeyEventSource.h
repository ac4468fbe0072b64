#pragma once

#include <functional>

#include "platform/input/SystemDefinedEvent.h"

namespace tembrel {

// Where the volume and mute keys come from. Events are observed, never
// consumed: the desktop still acts on every key. Main thread only; events are
// delivered on the main thread.
class MediaKeyEventSource {
public:
    using Handler = std::function<void(const SystemDefinedEvent&)>;

    virtual ~MediaKeyEventSource() = default;
    // Starts delivering key events to the handler; false when nothing could be started.
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;
};

}  // namespace tembrel
