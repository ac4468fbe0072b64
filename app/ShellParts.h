#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/AppDisplayMode.h"
#include "app/appearance/AppIconTheme.h"
#include "app/input/MediaKeyMonitor.h"
#include "app/shortcuts/ShortcutAction.h"
#include "platform/core/Publisher.h"

namespace tembrel {

// The parts of the shell the delegate reaches but the views provide: the main
// menu, the windows, the tray icon and popover, the setup window, the media
// keys, the tray icon's scrolling and what a shortcut does. Each is a narrow
// interface; the program fills them in (RecordingShellParts.h until the views exist).

class AppIconManager;
class AppSettings;
class AppearanceStore;
class HotKeyManager;
class LaunchAtLoginManager;

// What the main menu's two items of the delegate do, and whether "Check for
// Updates…" is offered at all (decided once, when the menu is built).
struct MainMenuActions {
    bool updatesAvailable = false;
    std::function<void()> checkForUpdates;
    std::function<void()> showShortcuts;
};

// Builds and installs the program's main menu, once.
class MainMenu {
public:
    virtual ~MainMenu() = default;
    virtual void build(MainMenuActions actions) = 0;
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
    // Removes the popover's dismiss monitors and closes the popover, when there is one.
    virtual void closePopover() = 0;
    // Opens the popover at the tray icon unless it is open; where the window
    // stands in for a missing tray, shows the window.
    virtual void openMenuBarPopover() = 0;
};

// One of the delegate's own windows (setup, keyboard shortcuts).
class AuxiliaryWindow {
public:
    virtual ~AuxiliaryWindow() = default;
    // Hides it; the window stays and can be shown again.
    virtual void close() = 0;
    // Activates the program, makes the window key and brings it to the front.
    virtual void makeKeyAndOrderFront() = 0;
};

// What the setup view is built with; the stores are the delegate's and
// outlive the window.
struct SetupWindowContent {
    std::shared_ptr<AppIconManager> iconManager;
    std::shared_ptr<AppearanceStore> appearanceStore;
    std::shared_ptr<LaunchAtLoginManager> launchAtLoginManager;
    bool startAtPermissions = false;
    std::function<AppDisplayMode()> getDisplayMode;
    std::function<void(AppDisplayMode)> setDisplayMode;
    // Every change of the display mode, wherever it is made.
    std::optional<Publisher<AppDisplayMode>> displayModeChanges;
    std::function<void()> onFinish;
    AppSettings* settings = nullptr;
};

// What the keyboard-shortcut editor is built with.
struct ShortcutsWindowContent {
    HotKeyManager* hotKeys = nullptr;
    AppSettings* settings = nullptr;
    // Its accent colour for good, whatever theme comes later.
    AppIconTheme theme = AppIconTheme::blue;
};

// Builds the setup and keyboard-shortcuts windows around their views,
// centred on the screen, not yet shown.
class ShellWindowFactory {
public:
    virtual ~ShellWindowFactory() = default;
    virtual std::shared_ptr<AuxiliaryWindow> makeSetupWindow(SetupWindowContent content) = 0;
    virtual std::shared_ptr<AuxiliaryWindow> makeShortcutsWindow(ShortcutsWindowContent content) = 0;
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
    std::shared_ptr<ShellWindowFactory> windows;
    std::shared_ptr<ScrollMonitors> scrollMonitors;
    std::shared_ptr<InputActions> inputActions;
    // The delegate's initializer asks for a new monitor (without callbacks).
    std::function<std::shared_ptr<MediaKeyMonitor>()> makeMediaKeyMonitor;
};

}  // namespace tembrel
