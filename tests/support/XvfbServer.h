#pragma once

#include <sys/types.h>

#include <string>

namespace tembrel::test {

// A private X server (Xvfb) for one test or fixture. The server picks a free
// display number itself (-displayfd), so parallel tests never collide; the
// constructor returns once the server accepts connections. The server ends
// with the object.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1280, int height = 800);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", to pass as DISPLAY.
    const std::string& display() const { return display_; }
    // Sets DISPLAY in this process's environment (for code that opens the default display).
    void exportDisplay() const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace tembrel::test
