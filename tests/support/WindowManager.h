#pragma once

#include <sys/types.h>

#include <string>

namespace tembrel::test {

// A window manager (openbox) on a test's X server, as a desktop has one: it
// frames windows, gives them title bars and keeps its own rules for where
// they go. The constructor returns once it manages the screen; it ends with
// the object.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    pid_t pid_ = -1;
};

}  // namespace tembrel::test
