#include "platform/input/x11/X11ListenEventAccess.h"

#include <X11/Xlib.h>

namespace tembrel {

X11ListenEventAccess::X11ListenEventAccess(std::optional<std::string> display) : display_(std::move(display)) {}

bool X11ListenEventAccess::preflight() const {
    Display* connection = XOpenDisplay(display_ ? display_->c_str() : nullptr);
    if (!connection) return false;
    XCloseDisplay(connection);
    return true;
}

}  // namespace tembrel
