#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/ShellParts.h"
#include "app/hud/VolumeHUD.h"
#include "app/input/ShortcutActions.h"
#include "app/input/StatusItemScroll.h"

namespace tembrel {

class AppDelegate;
class AppIconManager;
class StatusItemScrollFilter;

// The shortcut actions, the mute key and the tray-icon scrolling as the
// delegate reaches them, all confirmed by the one HUD. They act on the
// delegate's stores, which exist only once the delegate is made: the program
// binds them in before launching. Until then every call does nothing.
// Main thread only.
class ShellInputParts final : public InputActions, public ScrollMonitors {
public:
    explicit ShellInputParts(std::shared_ptr<VolumeHUD> hud);
    ~ShellInputParts() override;
    ShellInputParts(const ShellInputParts&) = delete;
    ShellInputParts& operator=(const ShellInputParts&) = delete;

    void bind(const AppDelegate& delegate);

    void handleShortcut(ShortcutAction action) override;
    void handleMuteKey() override;
    // The local scroll monitor, once; it stays for the life of the process.
    void install() override;

    // For the tray icon's own scroll handler (the tray host has already found
    // the pointer over the icon; 120 to a notch).
    bool handleTrayScroll(int delta, std::string_view orientation);
    // Where the tray icon is on screen; none without one. Set by the tray.
    void setStatusButtonRect(std::function<std::optional<ScreenRect>()> rect);

    const std::shared_ptr<VolumeHUD>& hud() const { return hud_; }
    StatusItemScroll* scroll() const { return scroll_.get(); }

private:
    std::shared_ptr<VolumeHUD> hud_;
    std::unique_ptr<ShortcutActions> actions_;
    std::shared_ptr<StatusItemScroll> scroll_;
    // Shared with the scroll's geometry, so the tray can set it at any time.
    std::shared_ptr<std::function<std::optional<ScreenRect>()>> statusButtonRect_;
    StatusItemScrollFilter* filter_ = nullptr;  // owned by the application once installed
};

}  // namespace tembrel
