#pragma once

#include <QWidget>
#include <functional>

#include "app/DisplayParts.h"

namespace tembrel {

// The tray popover: a frameless tool window holding the popover content,
// placed next to the tray icon (or the pointer) inside the screen's usable
// area. Not a Qt popup: a prompt opened from it must not close it. Escape
// closes it, as it closes a popup: through onEscape, which lets its owner
// release it, or by itself without one.
class PopoverWindow final : public QWidget, public ShellPopover {
    Q_OBJECT
public:
    // content becomes the window's child.
    explicit PopoverWindow(QWidget* content);

    bool isShown() const override { return isVisible(); }
    double preferredContentHeight() const override { return preferredHeight_; }
    void setPreferredContentSize(double width, double height) override;
    void show(std::optional<QRect> anchor) override;
    void close() override;
    void setOnEscape(std::function<void()> onEscape) { onEscape_ = std::move(onEscape); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    std::optional<QRect> anchor_;
    QPoint pointer_;
    double preferredHeight_ = 0;
    std::function<void()> onEscape_;
};

}  // namespace tembrel
