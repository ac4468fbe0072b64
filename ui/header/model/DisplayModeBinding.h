#pragma once

#include <functional>

#include "app/AppDisplayMode.h"
#include "platform/core/Published.h"

namespace tembrel {

// The delegate's display mode as the views see it: they observe the value and
// write through the setter, which stores and applies the new mode.
struct DisplayModeBinding {
    const Published<AppDisplayMode>* value = nullptr;
    std::function<void(AppDisplayMode)> set;
};

}  // namespace tembrel
