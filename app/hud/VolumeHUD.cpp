/*
 * Runs the HUD's cycle of show, hide and fade on the run loop. Every show bumps a generation
 * counter and schedules a hide after the delay; the hide and the fade's end act only while their
 * generation is still current, so any later show voids both. The callbacks hold weak pointers, so
 * a HUD destroyed in the meantime is left untouched.
 */
#include "app/hud/VolumeHUD.h"

namespace tembrel {

std::shared_ptr<VolumeHUD> VolumeHUD::create(RunLoop& loop, PanelFactory makePanel) {
    return std::shared_ptr<VolumeHUD>(new VolumeHUD(loop, std::move(makePanel)));
}

void VolumeHUD::show(std::string title, float level, bool isMuted, std::optional<AppIcon> icon, float maxLevel) {
    // The factory may return null; the view and the phase still update, but nothing is shown.
    if (!panel_) panel_ = makePanel_();
    ++showGeneration_;
    content_ = VolumeHUDView{std::move(title), level, isMuted, std::move(icon), maxLevel};
    if (panel_) panel_->present(*content_);
    phase_ = Phase::shown;

    if (hideWorkItem_) hideWorkItem_->cancel();
    const std::weak_ptr<VolumeHUD> weak = weak_from_this();
    const std::uint64_t generation = showGeneration_;
    hideWorkItem_ = loop_.asyncAfter(hideDelay, [weak, generation] {
        if (auto hud = weak.lock()) hud->hide(generation);
    });
}

void VolumeHUD::hide(std::uint64_t generation) {
    if (!panel_ || generation != showGeneration_) return;
    phase_ = Phase::fading;
    panel_->fadeOut(fadeDuration);
    const std::weak_ptr<VolumeHUD> weak = weak_from_this();
    fadeEnd_ = loop_.asyncAfter(fadeDuration, [weak, generation] {
        if (auto hud = weak.lock()) hud->finishFade(generation);
    });
}

void VolumeHUD::finishFade(std::uint64_t generation) {
    // A show since the fade began keeps the panel up.
    if (!panel_ || generation != showGeneration_) return;
    panel_->orderOut();
    phase_ = Phase::hidden;
}

}  // namespace tembrel
