/*
 * Starts openbox as a child process on a given X display and blocks until it has taken over the
 * screen. environmentFor builds the child's environment so DISPLAY names the test's server
 * whatever this process's own DISPLAY is. managed asks xprop whether the root window carries
 * _NET_SUPPORTING_WM_CHECK. The constructor polls that every 50 ms for up to 20 s and throws early
 * if openbox has exited.
 */
#include "support/WindowManager.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace tembrel::test {

namespace {
// This process's environment with DISPLAY set to the display.
std::vector<std::string> environmentFor(const std::string& display) {
    // DISPLAY goes first and any inherited DISPLAY entry is skipped, so the child sees exactly
    // one.
    std::vector<std::string> environment{"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*e);
    return environment;
}

// Whether a window manager announces itself on the display's root window.
bool managed(const std::string& display) {
    const std::string command = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
    // xprop prints a window id only when the property is set; an unset property or a failed run
    // yields no match.
    return text.find("window id #") != std::string::npos;
}
}  // namespace

WindowManager::WindowManager(const std::string& display)
    : process_({"openbox", "--sm-disable"}, environmentFor(display)) {
    if (!process_.started()) throw std::runtime_error("WindowManager: could not start openbox (is it installed?)");
    using namespace std::chrono_literals;
    for (auto waited = 0ms; waited < 20s; waited += 50ms) {
        if (managed(display)) return;
        if (!process_.running()) throw std::runtime_error("WindowManager: openbox ended at once");
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("WindowManager: openbox never managed the screen");
}

}  // namespace tembrel::test
