#pragma once

class QWindow;

namespace tembrel {

// Asks the window manager to leave the window out of the taskbar (EWMH
// _NET_WM_STATE_SKIP_TASKBAR), or to put it back. Only for a shown window on
// X11; elsewhere, or before the window is shown, it does nothing.
void setSkipTaskbar(QWindow* window, bool skip);

}  // namespace tembrel
