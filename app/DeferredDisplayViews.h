#pragma once

#include <memory>

#include "app/DisplayParts.h"

namespace tembrel {

// Stands for the views until they can be made: the display modes are wired
// before the delegate exists, the views only after, from its stores. Nothing
// asks for a view before launching, which comes after both.
class DeferredDisplayViews final : public DisplayViews {
public:
    void setTarget(std::shared_ptr<DisplayViews> target) { target_ = std::move(target); }

    std::unique_ptr<ShellWindow> makeMainWindow() override { return target_->makeMainWindow(); }
    std::unique_ptr<ShellPopover> makePopover(double maxHeight,
                                              std::function<void(double)> onPreferredHeightChange) override {
        return target_->makePopover(maxHeight, std::move(onPreferredHeightChange));
    }
    void recordOpen() override { target_->recordOpen(); }

private:
    std::shared_ptr<DisplayViews> target_;
};

}  // namespace tembrel
