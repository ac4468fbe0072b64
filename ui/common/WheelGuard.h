#pragma once

class QWidget;

namespace tembrel {

// A picker or slider that does not have the keyboard focus leaves the mouse
// wheel to what holds it (the scroll area), so scrolling a column across it
// changes nothing; the wheel no longer gives it the focus either.
void leaveWheelUnlessFocused(QWidget* control);

}  // namespace tembrel
