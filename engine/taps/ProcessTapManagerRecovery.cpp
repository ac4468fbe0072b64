// The taps through a loss of the audio server: they die with it, and are made
// again as soon as it is back and their applications play again.
#include "engine/taps/ProcessTapManager.h"

namespace tembrel {

void ProcessTapManager::audioServerChanged(bool running) {
    if (recoveryTimer_) recoveryTimer_->invalidate();
    recoveryTimer_.reset();
    // Gone: the dead taps go now (the list empties) and their processes are awaited.
    // Back: those playing already are tapped at once, not at the next refresh.
    refreshProcesses();
    if (!running) return;
    // The others reconnect one by one: looked for at a quick pace for a while.
    recoveryUntil_ = loop_.now() + seconds(recoveryWindow);
    std::weak_ptr<ProcessTapManager> weak = weak_from_this();
    recoveryTimer_ = loop_.scheduleRepeating(
        seconds(recoveryInterval),
        [weak] {
            if (auto self = weak.lock()) self->recoverDeadTaps();
        },
        TimerMode::defaultMode);
}

void ProcessTapManager::recoverDeadTaps() {
    std::erase_if(awaitedPIDs_, [this](std::int32_t pid) {
        return taps_.contains(pid) || !workspace_.runningApplication(pid).has_value();
    });
    if (awaitedPIDs_.empty() || loop_.now() >= recoveryUntil_) {
        endRecovery();
        return;
    }
    refreshProcesses();
}

void ProcessTapManager::endRecovery() {
    if (recoveryTimer_) recoveryTimer_->invalidate();
    recoveryTimer_.reset();
    awaitedPIDs_.clear();
}

}  // namespace tembrel
