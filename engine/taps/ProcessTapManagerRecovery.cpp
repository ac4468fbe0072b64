// The taps through a loss of the audio server: they die with it, and are made
// again as soon as it is back, before their applications play again, so that
// a returning stream goes straight into its tap.
#include "engine/taps/ProcessTapManager.h"

namespace tembrel {

void ProcessTapManager::audioServerChanged(bool running) {
    if (recoveryTimer_) recoveryTimer_->invalidate();
    recoveryTimer_.reset();
    // Gone: the dead taps go now (the list empties) and their processes are awaited.
    // Back: they are tapped at once, whether their streams are back yet or not.
    if (running) {
        std::vector<TapRequest> early;
        for (const auto& [pid, process] : awaitedPIDs_) {
            if (taps_.contains(pid)) continue;
            const std::optional<RunningApplication> app = workspace_.runningApplication(pid);
            if (!app) continue;
            TapRequest request = tapRequest(pid, *app);
            request.process = process;
            early.push_back(std::move(request));
        }
        createTaps(early);
    }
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
    std::erase_if(awaitedPIDs_, [this](const auto& awaited) {
        return taps_.contains(awaited.first) || !workspace_.runningApplication(awaited.first).has_value();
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
