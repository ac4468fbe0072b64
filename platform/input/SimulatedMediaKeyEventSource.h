#pragma once

#include "platform/input/MediaKeyEventSource.h"

namespace tembrel {

// Key events sent by hand (tests and the demo).
class SimulatedMediaKeyEventSource final : public MediaKeyEventSource {
public:
    bool start(Handler handler) override;
    void stop() override { handler_ = nullptr; }

    bool isStarted() const { return static_cast<bool>(handler_); }
    int startCount() const { return startCount_; }
    // Delivers the event while started; false when nothing listens.
    bool send(const SystemDefinedEvent& event);

private:
    Handler handler_;
    int startCount_ = 0;
};

}  // namespace tembrel
