#pragma once

class QWidget;

namespace tembrel {

// Shows or hides a widget with an opacity fade of 0.15 s, ease-in-out, as the
// views open and close their blocks. A fade the other way takes over from
// where the running one stands. Hiding completes when the fade ends.
void fadeVisible(QWidget* widget, bool visible);
// Where the widget is heading: true while shown or fading in.
bool isFadingTowardsVisible(const QWidget* widget);
// Ends every running fade below root at once (tests, screenshots).
void finishFades(QWidget* root);

}  // namespace tembrel
