/*
 * Tracks open menus and shown modal windows from application-wide show, hide and destroy events,
 * and sets the run loop to modal, tracking or default mode from them.
 */
#include "platform/desktop/RunLoopModeTracker.h"

#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace tembrel {

RunLoopModeTracker::RunLoopModeTracker(RunLoop& loop, QObject* parent) : QObject(parent), loop_(loop) {}

bool RunLoopModeTracker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Destroy passes even when the object is not a widget, since it is then only removed by
    // pointer.
    if (!widget && type != QEvent::Destroy) return false;

    const bool shown = type == QEvent::Show;
    if (shown && qobject_cast<QMenu*>(widget)) {
        openMenus_.insert(watched);
    } else if (shown && widget->isWindow() && widget->isModal()) {
        openModals_.insert(watched);
    } else if (!shown) {
        openMenus_.remove(watched);
        openModals_.remove(watched);
    }
    update();
    return false;
}

void RunLoopModeTracker::update() {
    // A modal window outranks an open menu: with both open, the mode is modal.
    const RunLoopMode wanted = !openModals_.isEmpty() ? RunLoopMode::modal
                               : !openMenus_.isEmpty() ? RunLoopMode::tracking
                                                       : RunLoopMode::defaultMode;
    if (loop_.mode() != wanted) loop_.setMode(wanted);
}

}  // namespace tembrel
