#pragma once

#include <QPalette>
#include <memory>

#include "platform/core/Cancellable.h"

namespace tembrel {

class AppIconManager;
class AppearanceStore;

// Gives the whole application the palette of the chosen appearance, so every
// window (the setup, prompts, menus) follows it; "system" puts back the
// palette the desktop gave. Lives as long as the program.
class AppearancePalette {
public:
    AppearancePalette(std::shared_ptr<AppearanceStore> appearance, std::shared_ptr<AppIconManager> icons);
    // Gives the application the desktop's palette back.
    ~AppearancePalette();
    AppearancePalette(const AppearancePalette&) = delete;
    AppearancePalette& operator=(const AppearancePalette&) = delete;

private:
    void apply();

    std::shared_ptr<AppearanceStore> appearance_;
    std::shared_ptr<AppIconManager> icons_;
    QPalette systemPalette_;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
