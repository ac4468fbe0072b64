#pragma once

// The real program in an XEmbed tray on a private X server, as a user's desktop
// shows it: the tray, the program's windows and its icon, clicks and wheel notches.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

// Xlib last: its macros (None, Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tembrel::test {

// A rectangle in root coordinates.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool embedded = false;  // inside another program's window (the tray's)
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// Watches the X server: every window's map, unmap and reparenting wakes the
// waits, which then look at the window tree again.
class Desktop {
public:
    explicit Desktop(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        // Windows come and go while the tree is walked; such errors are expected here.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (display_) watch(DefaultRootWindow(display_));
    }
    ~Desktop() {
        if (display_) XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }

    // Waits on the X connection until found() gives a value; nothing after the limit.
    std::optional<Box> waitFor(const std::function<std::optional<Box>()>& found, int limitMs = 15000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            drain();
            if (auto box = found()) return box;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            // Windows nested deeper than those watched change without telling
            // us (the tray's inner windows): look again at least every 100 ms.
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        }
    }

    // Whether a tray owns the system tray selection of screen 0.
    bool hasTray() {
        return XGetSelectionOwner(display_, XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False)) != 0;
    }

    // Our program's mapped windows (WM_CLASS "tembrel"), in root coordinates.
    std::vector<Box> programWindows() {
        std::vector<Box> boxes;
        collect(DefaultRootWindow(display_), boxes);
        return boxes;
    }

    // The screen's pixels in a rectangle, as the user sees them.
    QImage capture(const Box& box) {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), box.x, box.y,
                                  static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), AllPlanes,
                                  ZPixmap);
        if (!image) return {};
        QImage picture(box.width, box.height, QImage::Format_RGB32);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return picture;
    }

    // A click of a button at a point; buttons 4 and 5 are the wheel's notches
    // up and down. The server has handled it on return.
    void click(int x, int y, unsigned int button = 1) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XSync(display_, False);
    }

private:
    void watch(Window window) {
        XSelectInput(display_, window, SubstructureNotifyMask);
        XFlush(display_);
    }
    void drain() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // New windows (the tray's, the popover's) report their own children too.
            if (event.type == CreateNotify) watch(event.xcreatewindow.window);
            if (event.type == ReparentNotify) watch(event.xreparent.window);
        }
    }
    void collect(Window window, std::vector<Box>& boxes) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            XClassHint hint{};
            if (XGetClassHint(display_, children[i], &hint)) {
                const bool ours = hint.res_name && std::strcmp(hint.res_name, "tembrel") == 0;
                XFree(hint.res_name);
                XFree(hint.res_class);
                if (ours) {
                    int x = 0, y = 0;
                    Window child = 0;
                    XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0, &x, &y, &child);
                    boxes.push_back({x, y, attributes.width, attributes.height, window != DefaultRootWindow(display_)});
                }
            }
            collect(children[i], boxes);
        }
        if (children) XFree(children);
    }

    Display* display_;
};

// The tray is there before the program starts: without one it would show its window instead.
inline bool waitForTray(Desktop& desktop) {
    return desktop
        .waitFor([&]() -> std::optional<Box> {
            if (desktop.hasTray()) return Box{};
            return std::nullopt;
        })
        .has_value();
}

inline std::optional<Box> trayIcon(Desktop& desktop) {
    for (const Box& b : desktop.programWindows())
        if (b.embedded && b.width <= 64 && b.height <= 64) return b;
    return std::nullopt;
}

// The icon once the tray has placed it: it is mapped a moment before the tray
// moves it into its area at the top right.
inline std::optional<Box> placedTrayIcon(Desktop& desktop) {
    const std::optional<Box> icon = trayIcon(desktop);
    if (icon && icon->x >= 1280 - 200) return icon;
    return std::nullopt;
}

// The popover: the mixer's width, taller than a tray icon.
inline std::optional<Box> popoverWindow(Desktop& desktop) {
    for (const Box& b : desktop.programWindows())
        if (!b.embedded && b.width == 360 && b.height > 200) return b;
    return std::nullopt;
}

// The main window at its size.
inline std::optional<Box> mainWindow(Desktop& desktop) {
    for (const Box& b : desktop.programWindows())
        if (!b.embedded && b.width == 500 && b.height == 720) return b;
    return std::nullopt;
}

// Waits until found() gives nothing (a window has gone); false when it is still there after the limit.
inline bool waitUntilGone(Desktop& desktop, const std::function<std::optional<Box>()>& found, int limitMs = 15000) {
    return desktop
        .waitFor(
            [&]() -> std::optional<Box> {
                if (found()) return std::nullopt;
                return Box{};
            },
            limitMs)
        .has_value();
}

// A home of its own with the given preferences, on the given display.
inline std::vector<std::string> programEnvironment(const TemporaryDirectory& tmp, const std::string& display,
                                            const std::string& preferences) {
    std::filesystem::create_directories(tmp.path() / "config" / "tembrel");
    std::filesystem::create_directories(tmp.path() / "runtime");
    std::filesystem::permissions(tmp.path() / "runtime", std::filesystem::perms::owner_all);
    std::ofstream(tmp.path() / "config" / "tembrel" / "preferences.json") << preferences;
    return {"DISPLAY=" + display, "HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp.path() / "config").string(),
            "XDG_RUNTIME_DIR=" + (tmp.path() / "runtime").string(), "PATH=/usr/bin:/bin"};
}

inline std::vector<std::string> trayCommand() {
    // A small XEmbed tray along the top edge; it needs no window manager.
    return {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "24"};
}

}  // namespace tembrel::test
