/*
 * Watches the volume and mute keys through XInput2 raw key events on a display connection that
 * start opens, and turns them into auxiliary SystemDefinedEvents. start prepares the connection
 * and hands its socket to a QSocketNotifier, whose activations call readEvents. stop clears the
 * handler, then retires the notifier and closes the display. Starting again while open only
 * replaces the handler.
 */
#include "platform/input/x11/X11MediaKeyEventSource.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <optional>

#include "platform/core/Log.h"

namespace tembrel {

namespace {

// Any other keysym yields nullopt, and that key is ignored.
std::optional<std::uint32_t> auxKeyCodeForKeysym(KeySym keysym) {
    switch (keysym) {
        case XF86XK_AudioRaiseVolume: return auxKeySoundUp;
        case XF86XK_AudioLowerVolume: return auxKeySoundDown;
        case XF86XK_AudioMute: return auxKeyMute;
        default: return std::nullopt;
    }
}

}  // namespace

X11MediaKeyEventSource::X11MediaKeyEventSource(std::string displayName) : displayName_(std::move(displayName)) {}

X11MediaKeyEventSource::~X11MediaKeyEventSource() { stop(); }

// Returns false so that start can return its result directly.
bool X11MediaKeyEventSource::unavailable(const std::string& reason) {
    if (!logged_) {
        logged_ = true;
        logLine("Tembrel: media keys are unavailable: " + reason);
    }
    return false;
}

bool X11MediaKeyEventSource::start(Handler handler) {
    // Already running: only the handler changes, and no second connection is opened.
    if (display_) {
        handler_ = std::move(handler);
        return true;
    }
    // Without an application, no notifier could ever wake readEvents.
    if (!QCoreApplication::instance()) return unavailable("no event loop to deliver them");
    Display* display = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    if (!display) return unavailable("no X11 display");
    int event = 0;
    int error = 0;
    // XIQueryVersion takes the version we support and writes back the server's; a major below 2
    // means no XInput2.
    int major = 2;
    // 2.2: raw events keep coming while another client holds a grab on the key.
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &xinputOpcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2) {
        XCloseDisplay(display);
        return unavailable("the X server offers no XInput2");
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XISetMask(bits.data(), XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    // XIAllMasterDevices on the root window selects raw presses and releases from every keyboard.
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // The selection is in place once start returns.
    XSync(display, False);

    display_ = display;
    handler_ = std::move(handler);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    // Xlib may have queued events during XSync, which would not wake the notifier, so they are
    // drained now.
    readEvents();
    return true;
}

void X11MediaKeyEventSource::stop() {
    // The handler is cleared first, so nothing is delivered during teardown.
    handler_ = nullptr;
    if (notifier_) {
        notifier_->setEnabled(false);
        // Stopping may happen inside the notifier's own signal.
        notifier_.release()->deleteLater();
    }
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

void X11MediaKeyEventSource::readEvents() {
    // Xlib may already hold events read from the socket, so drain its queue.
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        if (event.type != GenericEvent || event.xcookie.extension != xinputOpcode_) continue;
        if (!XGetEventData(display_, &event.xcookie)) continue;
        std::optional<SystemDefinedEvent> key;
        const int type = event.xcookie.evtype;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            // Group 0, level 0 is the unshifted symbol, so modifiers do not change which key is
            // recognised.
            const KeySym keysym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(raw->detail), 0, 0);
            if (const auto code = auxKeyCodeForKeysym(keysym))
                key = auxControlButtonEvent(*code, type == XI_RawKeyPress ? auxKeyDownState : auxKeyUpState,
                                            (raw->flags & XIKeyRepeat) != 0);
        }
        // Freed before the handler runs, because the handler may stop the source and close the
        // display.
        XFreeEventData(display_, &event.xcookie);
        // If the handler stops the source, display_ becomes null and the while condition ends the
        // loop.
        if (key && handler_) {
            // Copied: the handler may stop the source.
            const Handler handler = handler_;
            handler(*key);
        }
    }
}

}  // namespace tembrel
