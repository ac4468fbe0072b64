#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace tembrel {

// Watches the X desktop on a connection of its own: mouse buttons pressed
// anywhere (XInput2 raw events on the root window), the current desktop
// (_NET_CURRENT_DESKTOP) and the active window (_NET_ACTIVE_WINDOW, with the
// _NET_WM_PID of its owner). Nothing is selected while nobody watches, so an
// idle program gets no events. Positions are in Qt's device-independent
// coordinates. Main thread only.
class X11DesktopWatcher final : public QObject {
    Q_OBJECT
public:
    // Nothing when there is no X display or it lacks XInput 2.
    static std::unique_ptr<X11DesktopWatcher> open(const char* displayName = nullptr);
    ~X11DesktopWatcher() override;

    std::function<void(QPoint)> onButtonPress;
    std::function<void()> onCurrentDesktopChanged;
    std::function<void(std::optional<std::int64_t> pid)> onActiveWindowChanged;

    void watchButtons(bool on);
    void watchRootProperties(bool on);

    // The pid a window names in _NET_WM_PID, when it names one.
    std::optional<std::int64_t> windowProcessId(unsigned long window) const;

private:
    X11DesktopWatcher(Display* display, int xiOpcode);
    void readEvents();
    void readQueuedLater();
    QPoint pointerPosition() const;

    Display* display_;
    int xiOpcode_;
    unsigned long root_;
    unsigned long currentDesktopAtom_;
    unsigned long activeWindowAtom_;
    unsigned long pidAtom_;
    QSocketNotifier* notifier_;
};

}  // namespace tembrel
