#pragma once

#include <optional>
#include <string>

#include "platform/input/ListenEventAccess.h"

namespace tembrel {

// On X11 key events can be observed whenever the display is reachable; there
// is nobody to ask, so a request changes nothing.
class X11ListenEventAccess final : public ListenEventAccess {
public:
    // display: an X display name (":3"); none means the DISPLAY environment variable.
    explicit X11ListenEventAccess(std::optional<std::string> display = std::nullopt);

    // Opens and closes a connection to the display.
    bool preflight() const override;
    void request() override {}

private:
    std::optional<std::string> display_;
};

}  // namespace tembrel
