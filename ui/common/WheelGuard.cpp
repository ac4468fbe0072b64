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
        if (watched != control_) return false;
        switch (event->type()) {
            case QEvent::FocusIn: pointerUsed_ = false; return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: pointerUsed_ = true; return false;
            case QEvent::Wheel:
                if (control_->hasFocus() && !pointerUsed_) return false;
                // Ignored and handled here: Qt hands the wheel on to the parents.
                event->ignore();
                return true;
            default: return false;
        }
    }

private:
    QWidget* control_;
    bool pointerUsed_ = false;
};
}  // namespace

void leaveWheelUnlessFocused(QWidget* control) {
    // The keyboard's focus only: neither a click nor the wheel gives it.
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(new WheelGuard(control));
}

}  // namespace tembrel
