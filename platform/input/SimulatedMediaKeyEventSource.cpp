#include "platform/input/SimulatedMediaKeyEventSource.h"

namespace tembrel {

bool SimulatedMediaKeyEventSource::start(Handler handler) {
    ++startCount_;
    handler_ = std::move(handler);
    return true;
}

bool SimulatedMediaKeyEventSource::send(const SystemDefinedEvent& event) {
    if (!handler_) return false;
    // Copied: the handler may stop the source.
    const Handler handler = handler_;
    handler(event);
    return true;
}

}  // namespace tembrel
