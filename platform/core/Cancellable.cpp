#include "platform/core/Cancellable.h"

#include <utility>

namespace tembrel {

Cancellable& Cancellable::operator=(Cancellable&& other) noexcept {
    if (this != &other) {
        cancel();
        onCancel_ = std::move(other.onCancel_);
        other.onCancel_ = nullptr;
    }
    return *this;
}

void Cancellable::cancel() {
    // Taken out first: the action may re-enter (a callback that cancels
    // itself) or destroy what owns this object.
    auto onCancel = std::exchange(onCancel_, nullptr);
    if (onCancel) onCancel();
}

void CancellableBag::cancelAll() {
    // Moved out first so a cancellation that touches the bag sees it empty.
    auto items = std::move(items_);
    items_.clear();
    for (auto& c : items) c.cancel();
}

}  // namespace tembrel
