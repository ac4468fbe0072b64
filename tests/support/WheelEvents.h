#pragma once

#include <QApplication>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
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

// Drags a horizontal slider's knob by `dx` with the mouse, as a user does
// before turning the wheel.
inline void dragKnob(QSlider& slider, int dx) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    const QPoint knob =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, knob);
    QTest::mouseMove(&slider, knob + QPoint(dx, 0));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, knob + QPoint(dx, 0));
}

}  // namespace tembrel::test
