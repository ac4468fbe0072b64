#pragma once

#include <QPointer>
#include <QWidget>

#include "app/ShellParts.h"

namespace tembrel {

// One of our top-level windows as the delegate keeps it. It owns the window:
// releasing it deletes the window on the event loop's next turn, since it
// may be released from inside one of the window's own handlers.
class QtAuxiliaryWindow final : public AuxiliaryWindow {
public:
    explicit QtAuxiliaryWindow(QWidget* window);
    ~QtAuxiliaryWindow() override;
    QtAuxiliaryWindow(const QtAuxiliaryWindow&) = delete;
    QtAuxiliaryWindow& operator=(const QtAuxiliaryWindow&) = delete;

    // Closing only hides it.
    void close() override;
    // Inside the screen's free area, where it was left when that is inside.
    void makeKeyAndOrderFront() override;

    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
};

}  // namespace tembrel
