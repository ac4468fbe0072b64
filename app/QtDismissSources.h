#pragma once

#include <memory>

#include "app/DisplayParts.h"

namespace tembrel {

class X11DesktopWatcher;

// The popover's dismissing events from the desktop: on X11, button presses
// outside our windows, desktop switches and other programs' windows becoming
// active, watched only while a monitor is installed; everywhere, the
// application losing its active state (which also stands for a click
// outside where X11 is missing).
class QtDismissSources final : public DismissSources {
public:
    // Without a watcher (no X display) only the application's state is watched.
    explicit QtDismissSources(std::shared_ptr<X11DesktopWatcher> watcher);
    ~QtDismissSources() override;

    std::unique_ptr<DismissMonitor> watchClicksOutside(std::function<void(QPoint)> onClick) override;
    std::unique_ptr<DismissMonitor> watchApplicationInactive(std::function<void()> onInactive) override;
    std::unique_ptr<DismissMonitor> watchDesktopChanges(std::function<void()> onChange) override;
    std::unique_ptr<DismissMonitor> watchWindowActivations(
        std::function<void(std::optional<std::int64_t> pid)> onActivated) override;

    struct Watchers;

private:
    std::shared_ptr<Watchers> watchers_;
};

}  // namespace tembrel
