/*
 * Forwards the shell popover calls to a PopoverWindow held by QPointer, so each call does nothing
 * once Qt has deleted the window. Destruction hides the window at once and only schedules its
 * deletion.
 */
#include "ui/shell/PopoverHandle.h"

namespace tembrel {

PopoverHandle::PopoverHandle(PopoverWindow* window) : window_(window) {}

PopoverHandle::~PopoverHandle() {
    if (!window_) return;
    window_->hide();
    window_->deleteLater();
}

bool PopoverHandle::isShown() const { return window_ && window_->isShown(); }

// Gives 0 once the window is gone, just as isShown gives false.
double PopoverHandle::preferredContentHeight() const { return window_ ? window_->preferredContentHeight() : 0; }

void PopoverHandle::setPreferredContentSize(double width, double height) {
    if (window_) window_->setPreferredContentSize(width, height);
}

void PopoverHandle::show(std::optional<QRect> anchor) {
    if (window_) window_->show(anchor);
}

void PopoverHandle::close() {
    if (window_) window_->close();
}

}  // namespace tembrel
