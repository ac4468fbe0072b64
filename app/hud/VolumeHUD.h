#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/hud/VolumeHUDPanel.h"
#include "platform/core/RunLoop.h"

namespace tembrel {

// The short on-screen confirmation of a shortcut or a scroll over the tray
// icon: shown or refreshed by every show, faded out 1.2 s after the last one
// over 0.25 s. The panel is made on the first show and reused. A show during
// the fade keeps the HUD up for its full 1.2 s: the fade's end hides the panel
// only when no show came after the fade began. Main thread only.
class VolumeHUD : public std::enable_shared_from_this<VolumeHUD> {
public:
    static constexpr Duration hideDelay = std::chrono::milliseconds(1200);
    static constexpr Duration fadeDuration = std::chrono::milliseconds(250);

    enum class Phase { hidden, shown, fading };

    using PanelFactory = std::function<std::unique_ptr<VolumeHUDPanel>()>;

    static std::shared_ptr<VolumeHUD> create(RunLoop& loop, PanelFactory makePanel);
    VolumeHUD(const VolumeHUD&) = delete;
    VolumeHUD& operator=(const VolumeHUD&) = delete;

    void show(std::string title, float level, bool isMuted, std::optional<AppIcon> icon, float maxLevel);

    Phase phase() const { return phase_; }
    // The panel, once the first show made it.
    VolumeHUDPanel* panel() const { return panel_.get(); }
    // What the last show displays.
    const std::optional<VolumeHUDView>& content() const { return content_; }

private:
    VolumeHUD(RunLoop& loop, PanelFactory makePanel) : loop_(loop), makePanel_(std::move(makePanel)) {}

    void hide(std::uint64_t generation);
    void finishFade(std::uint64_t generation);

    RunLoop& loop_;
    PanelFactory makePanel_;
    std::unique_ptr<VolumeHUDPanel> panel_;
    std::shared_ptr<WorkItem> hideWorkItem_;
    std::shared_ptr<WorkItem> fadeEnd_;
    std::uint64_t showGeneration_ = 0;
    Phase phase_ = Phase::hidden;
    std::optional<VolumeHUDView> content_;
};

}  // namespace tembrel
