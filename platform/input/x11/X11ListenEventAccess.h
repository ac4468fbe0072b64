#pragma once

#include "platform/input/ListenEventAccess.h"

struct xcb_connection_t;

namespace tembrel {

// Key events can be observed exactly where the hot keys can grab keys: on the
// application's X connection, while its server answers. There is nobody to
// ask, so a request changes nothing.
class X11ListenEventAccess final : public ListenEventAccess {
public:
    // The application's own connection, looked up at every preflight.
    X11ListenEventAccess() = default;
    // A connection of the caller's, which outlives this object.
    explicit X11ListenEventAccess(xcb_connection_t* connection) : connection_(connection) {}

    bool preflight() const override;
    void request() override {}
    // Only with an X connection: on Wayland, or without a display, there is none.
    bool availableInSession() const override;

private:
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace tembrel
