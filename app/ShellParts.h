#pragma once

#include <functional>
#include <memory>

#include "app/AppDisplayMode.h"
#include "app/input/MediaKeyMonitor.h"
#include "app/shortcuts/ShortcutAction.h"

namespace tembrel {

// The parts of the shell the delegate reaches but the views provide: the main
// menu, the windows, the tray icon and popover, the setup window, the media
// keys, the tray icon's scrolling and what a shortcut does. Each is a narrow
// interface; the program fills them in (RecordingShellParts.h until the views exist).

// Builds and installs the program's main menu.
class MainMenu {
public:
    virtual ~MainMenu() = default;
    virtual void build() = 0;
};

// Regular: a taskbar entry and a menu of its own; accessory: neither.
enum class ActivationPolicy { regular, accessory };

// Shows the program in a display mode: the main window, or the tray icon.
class DisplayModePresenter {
public:
    virtual ~DisplayModePresenter() = default;
    virtual void applyDisplayMode(AppDisplayMode mode) = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void showMainWindow() = 0;
    virtual bool hasVisibleWindows() const = 0;
    // Sets the tray icon's image from the stored style, when there is a tray icon.
    virtual void refreshStatusItemImage() = 0;
};

// The first-run setup window.
class SetupWindowPresenter {
public:
    virtual ~SetupWindowPresenter() = default;
    virtual void showSetupWindow(bool startAtPermissions) = 0;
};

// Scrolling over the tray icon changes the output volume.
class ScrollMonitors {
public:
    virtual ~ScrollMonitors() = default;
    virtual void install() = 0;
};

// What the shortcut actions and the mute key do.
class InputActions {
public:
    virtual ~InputActions() = default;
    virtual void handleShortcut(ShortcutAction action) = 0;
    virtual void handleMuteKey() = 0;
};

struct ShellParts {
    std::shared_ptr<MainMenu> mainMenu;
    std::shared_ptr<DisplayModePresenter> displayMode;
    std::shared_ptr<SetupWindowPresenter> setupWindow;
    std::shared_ptr<ScrollMonitors> scrollMonitors;
    std::shared_ptr<InputActions> inputActions;
    // The delegate's initializer asks for a new monitor (without callbacks).
    std::function<std::shared_ptr<MediaKeyMonitor>()> makeMediaKeyMonitor;
};

}  // namespace tembrel
