#pragma once

class QWidget;

namespace tembrel {

// A picker or slider takes the mouse wheel only while the keyboard has put
// the focus on it: a pointer choice or drag never gives it the focus, and
// leaves the wheel to what holds it (the scroll area), so scrolling a column
// across it changes nothing. A press of the pointer on a control that has the
// focus hands the wheel back to the page too, until the focus comes anew.
void leaveWheelUnlessFocused(QWidget* control);

}  // namespace tembrel
