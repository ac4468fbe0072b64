/*
 * Forwards each TapManagerControls call unchanged to the held ProcessTapManager; processes returns
 * a copy of the manager's currently published process list.
 */
#include "app/input/TapManagerControls.h"

#include "engine/taps/ProcessTapManager.h"

namespace tembrel {

std::optional<AudioProcess> ProcessTapManagerControls::frontmostProcess() const {
    return manager_->frontmostProcess();
}

std::vector<AudioProcess> ProcessTapManagerControls::processes() const { return manager_->processes().value(); }

// setVolume takes the pid first and setMuted takes it last, matching the manager's own order.
void ProcessTapManagerControls::setVolume(std::int32_t pid, float volume) { manager_->setVolume(pid, volume); }

void ProcessTapManagerControls::setMuted(bool muted, std::int32_t pid) { manager_->setMuted(muted, pid); }

void ProcessTapManagerControls::applyPresetLevels(const PresetLevels& levels) {
    manager_->applyPresetLevels(levels);
}

}  // namespace tembrel
