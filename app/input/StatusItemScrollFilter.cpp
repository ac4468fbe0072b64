#include "app/input/StatusItemScrollFilter.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include "app/input/StatusItemScroll.h"

namespace tembrel {

StatusItemScrollFilter::StatusItemScrollFilter(std::shared_ptr<StatusItemScroll> scroll, QObject* parent)
    : QObject(parent), scroll_(std::move(scroll)) {}

void StatusItemScrollFilter::install() {
    if (installed_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

ScrollEvent StatusItemScrollFilter::scrollEvent(const QWheelEvent& wheel) {
    ScrollEvent event;
    event.isDirectionInvertedFromDevice = wheel.inverted();
    if (!wheel.pixelDelta().isNull()) {
        event.hasPreciseScrollingDeltas = true;
        event.scrollingDeltaY = static_cast<float>(wheel.pixelDelta().y());
    } else {
        event.scrollingDeltaY = static_cast<float>(wheel.angleDelta().y()) / 120.0f;
    }
    return event;
}

bool StatusItemScrollFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !scroll_) return QObject::eventFilter(watched, event);
    // Qt offers a wheel event to the window and then up the widget chain; the
    // first offer over the icon acts and swallows it, so it acts once.
    if (scroll_->handleStatusItemScroll(scrollEvent(*static_cast<QWheelEvent*>(event)))) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace tembrel
