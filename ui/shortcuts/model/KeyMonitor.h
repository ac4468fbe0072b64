#pragma once

#include <functional>
#include <memory>

#include "platform/input/KeyEvent.h"

namespace tembrel {

// A local key-down monitor: while it lives, every key press in the program
// goes to its handler and nowhere else. Destroying it removes it.
class KeyMonitor {
public:
    virtual ~KeyMonitor() = default;
};

// Installs a monitor for the handler; nullptr when none could be installed.
using KeyMonitorFactory = std::function<std::unique_ptr<KeyMonitor>(std::function<void(const KeyEvent&)> handler)>;

}  // namespace tembrel
