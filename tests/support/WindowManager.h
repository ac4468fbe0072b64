#pragma once

#include <string>

#include "support/ChildProcess.h"

namespace tembrel::test {

// A window manager (openbox) on a test's X server, as a desktop has one: it
// frames windows, gives them title bars and keeps its own rules for where
// they go. The constructor returns once it manages the screen; it ends with
// the object.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);

private:
    Child process_;
};

}  // namespace tembrel::test
