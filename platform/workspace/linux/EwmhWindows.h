#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace tembrel {

// The window manager's view of X11 top-level windows (EWMH): which process
// owns the active window, and asking for a process's window to be activated.
// Without a reachable X server every answer is "none". XCB reports errors per
// request, so a window that vanishes mid-query costs an answer, not the program.
class EwmhWindows {
public:
    // The display to use; none means $DISPLAY.
    explicit EwmhWindows(std::optional<std::string> display = std::nullopt);
    ~EwmhWindows();
    EwmhWindows(const EwmhWindows&) = delete;
    EwmhWindows& operator=(const EwmhWindows&) = delete;

    // _NET_WM_PID of the window named by the root's _NET_ACTIVE_WINDOW.
    std::optional<std::int32_t> activeWindowProcess();

    // Sends the _NET_ACTIVE_WINDOW request (as a taskbar does) for the topmost
    // window whose _NET_WM_PID is one of pids; false when there is no such
    // window or no server.
    bool activateWindowOf(const std::vector<std::int32_t>& pids);

private:
    bool connect();
    std::vector<std::uint32_t> windowProperty(std::uint32_t window, std::uint32_t property);
    std::vector<std::uint32_t> candidateWindows();

    std::optional<std::string> display_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t activeWindowAtom_ = 0;
    std::uint32_t pidAtom_ = 0;
    std::uint32_t clientListAtom_ = 0;
    std::uint32_t clientListStackingAtom_ = 0;
};

}  // namespace tembrel
