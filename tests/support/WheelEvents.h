#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace tembrel::test {

// Turns the mouse wheel by `notches` (positive: away from the user) over the
// centre of `over`, delivered as the platform delivers it: to the top-level
// window, which hands it to the widget under the pointer and, while that one
// ignores it, on to its parents.
inline void turnWheelOver(QWidget& over, int notches) {
    QWidget* top = over.window();
    const QPoint local = over.mapTo(top, over.rect().center());
    QWheelEvent event(local, top->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(top->windowHandle(), &event);
}

}  // namespace tembrel::test
