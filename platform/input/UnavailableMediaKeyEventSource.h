#pragma once

#include <string>

#include "platform/input/MediaKeyEventSource.h"

namespace tembrel {

// Where key events cannot be observed: starting does nothing and logs the
// reason the first time.
class UnavailableMediaKeyEventSource final : public MediaKeyEventSource {
public:
    explicit UnavailableMediaKeyEventSource(std::string reason) : reason_(std::move(reason)) {}

    bool start(Handler handler) override;
    void stop() override {}

private:
    std::string reason_;
    bool logged_ = false;
};

}  // namespace tembrel
