#include "platform/desktop/X11DesktopWatcher.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

// Xlib after Qt: its macros (Status, None, Bool) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace tembrel {

namespace {

// A window can go between the event naming it and our read of its
// properties; that error is expected and must not end the program, as
// Xlib's default handler would. Errors of other connections go on to the
// handler that was there before.
XErrorHandler previousHandler = nullptr;
Display* watchedDisplays[8] = {};

int ignoreOwnErrors(Display* display, XErrorEvent* event) {
    for (Display* d : watchedDisplays)
        if (d == display) return 0;
    return previousHandler ? previousHandler(display, event) : 0;
}

void registerDisplay(Display* display) {
    static const bool installed = [] {
        previousHandler = XSetErrorHandler(ignoreOwnErrors);
        return true;
    }();
    (void)installed;
    for (Display*& d : watchedDisplays) {
        if (!d) {
            d = display;
            return;
        }
    }
}

void unregisterDisplay(Display* display) {
    for (Display*& d : watchedDisplays)
        if (d == display) d = nullptr;
}

}  // namespace

std::unique_ptr<X11DesktopWatcher> X11DesktopWatcher::open(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11DesktopWatcher>(new X11DesktopWatcher(display, opcode));
}

X11DesktopWatcher::X11DesktopWatcher(Display* display, int xiOpcode)
    : display_(display),
      xiOpcode_(xiOpcode),
      root_(DefaultRootWindow(display)),
      currentDesktopAtom_(XInternAtom(display, "_NET_CURRENT_DESKTOP", False)),
      activeWindowAtom_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      pidAtom_(XInternAtom(display, "_NET_WM_PID", False)),
      notifier_(new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this)) {
    registerDisplay(display_);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11DesktopWatcher::~X11DesktopWatcher() {
    notifier_->setEnabled(false);
    unregisterDisplay(display_);
    XCloseDisplay(display_);
}

void X11DesktopWatcher::watchButtons(bool on) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
    XISelectEvents(display_, root_, &mask, 1);
    // Selected by the server before anything else happens, not just sent.
    XSync(display_, False);
    readQueuedLater();
}

void X11DesktopWatcher::watchRootProperties(bool on) {
    XSelectInput(display_, root_, on ? PropertyChangeMask : NoEventMask);
    XSync(display_, False);
    readQueuedLater();
}

void X11DesktopWatcher::readQueuedLater() {
    // A call that waited for a reply may have read events off the socket into
    // Xlib's queue, where the socket notifier never sees them.
    if (XEventsQueued(display_, QueuedAlready) > 0)
        QMetaObject::invokeMethod(this, [this] { readEvents(); }, Qt::QueuedConnection);
}

QPoint X11DesktopWatcher::pointerPosition() const {
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int buttons = 0;
    XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &buttons);
    // X counts device pixels; Qt's global positions are divided by the ratio.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return QPoint(static_cast<int>(rootX / ratio), static_cast<int>(rootY / ratio));
}

std::optional<std::int64_t> X11DesktopWatcher::windowProcessId(unsigned long window) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::int64_t> pid;
    if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1) {
        // Format 32 comes as longs whatever the machine's word size.
        pid = static_cast<std::int64_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
}

void X11DesktopWatcher::readEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
            if (XGetEventData(display_, &event.xcookie)) {
                const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
                // The wheel's buttons 4 to 7 are no clicks.
                const bool click = event.xcookie.evtype == XI_RawButtonPress && (raw->detail < 4 || raw->detail > 7);
                XFreeEventData(display_, &event.xcookie);
                if (click && onButtonPress) onButtonPress(pointerPosition());
            }
            continue;
        }
        if (event.type != PropertyNotify || event.xproperty.window != root_) continue;
        if (event.xproperty.atom == currentDesktopAtom_) {
            if (onCurrentDesktopChanged) onCurrentDesktopChanged();
        } else if (event.xproperty.atom == activeWindowAtom_ && onActiveWindowChanged) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            unsigned long window = 0;
            if (XGetWindowProperty(display_, root_, activeWindowAtom_, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                   &after, &data) == Success &&
                data && format == 32 && count == 1)
                window = *reinterpret_cast<unsigned long*>(data);
            if (data) XFree(data);
            // No window active at all is no other program's window.
            if (window != 0) onActiveWindowChanged(windowProcessId(window));
        }
    }
}

}  // namespace tembrel
