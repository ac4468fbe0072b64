#pragma once

#include <QPointer>

#include "app/DisplayParts.h"
#include "ui/shell/PopoverWindow.h"

namespace tembrel {

// The popover window as the display modes hold it. Releasing it hides the
// window at once and deletes it on a later turn of Qt's loop: it is released
// from inside its own event delivery (a button in it opening the shortcuts
// window, a shortcut typed in it), and Qt still holds the widgets until that
// delivery is done.
class PopoverHandle final : public ShellPopover {
public:
    // Takes the window over.
    explicit PopoverHandle(PopoverWindow* window);
    ~PopoverHandle() override;
    PopoverHandle(const PopoverHandle&) = delete;
    PopoverHandle& operator=(const PopoverHandle&) = delete;

    bool isShown() const override;
    double preferredContentHeight() const override;
    void setPreferredContentSize(double width, double height) override;
    void show(std::optional<QRect> anchor) override;
    void close() override;

    PopoverWindow* window() const { return window_; }

private:
    QPointer<PopoverWindow> window_;
};

}  // namespace tembrel
