#include "ui/common/WheelGuard.h"

#include <QEvent>
#include <QWidget>

namespace tembrel {

namespace {
class WheelGuard : public QObject {
public:
    explicit WheelGuard(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_ || event->type() != QEvent::Wheel || control_->hasFocus()) return false;
        // Ignored and handled here: Qt hands the wheel on to the parents.
        event->ignore();
        return true;
    }

private:
    QWidget* control_;
};
}  // namespace

void leaveWheelUnlessFocused(QWidget* control) {
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelGuard(control));
}

}  // namespace tembrel
