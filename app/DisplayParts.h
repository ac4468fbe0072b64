#pragma once

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/ShellParts.h"

namespace tembrel {

// What the display modes are shown with. The program fills these in with the
// real windows and the desktop's events; tests with fakes.

// The main window: made once, hidden rather than closed.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    virtual bool isVisible() const = 0;
    // Whether it has the keyboard focus (is the active window).
    virtual bool isKey() const = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderOut() = 0;
};

// The tray popover: a frameless window of the popover content.
class ShellPopover {
public:
    virtual ~ShellPopover() = default;
    virtual bool isShown() const = 0;
    virtual double preferredContentHeight() const = 0;
    virtual void setPreferredContentSize(double width, double height) = 0;
    // Shows it below the tray icon's rectangle when there is one, else at the
    // pointer.
    virtual void show(std::optional<QRect> anchor) = 0;
    virtual void close() = 0;
};

// Makes the views the windows hold; the program reaches the views' libraries
// through it.
class DisplayViews {
public:
    virtual ~DisplayViews() = default;
    virtual std::unique_ptr<ShellWindow> makeMainWindow() = 0;
    // The popover content at width 360, limited to maxHeight, reporting the
    // height it wants to onPreferredHeightChange.
    virtual std::unique_ptr<ShellPopover> makePopover(double maxHeight,
                                                      std::function<void(double)> onPreferredHeightChange) = 0;
    // Counts one opening of the mixer for the output card's hint.
    virtual void recordOpen() = 0;
};

// The application as the desktop sees it.
class ApplicationShell {
public:
    virtual ~ApplicationShell() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    // Brings the program to the front, whichever application is active now.
    virtual void activateIgnoringOtherApps() = 0;
    // The usable height of the screen holding the rectangle (the primary
    // screen without one); nothing when there is no screen at all.
    virtual std::optional<double> visibleScreenHeight(std::optional<QRect> near) const = 0;
    virtual std::int64_t ownProcessId() const = 0;
};

// One installed watcher; removed when destroyed.
class DismissMonitor {
public:
    virtual ~DismissMonitor() = default;
};

// The desktop events that dismiss the popover. Each handler runs on the main
// thread.
class DismissSources {
public:
    virtual ~DismissSources() = default;
    // A mouse button pressed anywhere but in the program's own windows, with
    // the pointer's global position.
    virtual std::unique_ptr<DismissMonitor> watchClicksOutside(std::function<void(QPoint)> onClick) = 0;
    virtual std::unique_ptr<DismissMonitor> watchApplicationInactive(std::function<void()> onInactive) = 0;
    virtual std::unique_ptr<DismissMonitor> watchDesktopChanges(std::function<void()> onChange) = 0;
    // A window became active, with its owner's process id when the window names
    // one.
    virtual std::unique_ptr<DismissMonitor> watchWindowActivations(
        std::function<void(std::optional<std::int64_t> pid)> onActivated) = 0;
};

}  // namespace tembrel
