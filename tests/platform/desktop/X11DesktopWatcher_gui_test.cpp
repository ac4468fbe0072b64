// The desktop watcher on a private X server: another client plays the window
// manager (setting the root window's EWMH properties) and the user (pressing
// buttons through XTest); the watcher reports each through its handlers.
#include "platform/desktop/X11DesktopWatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/XvfbServer.h"
#include "tests/platform/desktop/QtTestApplication.h"

// Xlib last: its macros (None, Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tembrel {
namespace {

// The other client: sets root properties and makes windows naming a pid.
struct WindowManager {
    // Null when the test server cannot be reached; the test asserts on it before use, and the
    // destructor checks it.
    Display* display;
    explicit WindowManager(const std::string& name) : display(XOpenDisplay(name.c_str())) {}
    ~WindowManager() {
        if (display) XCloseDisplay(display);
    }
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }
    // Writes one 32-bit CARDINAL, replacing any old value. With format 32, Xlib takes the data as
    // an array of long, so the value is held in an unsigned long. XFlush sends the request without
    // waiting, and the watcher sees the change later on its own connection.
    void setCardinal(Window window, const char* property, unsigned long value) {
        XChangeProperty(display, window, atom(property), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XFlush(display);
    }
    // Typed XA_WINDOW as EWMH defines _NET_ACTIVE_WINDOW; passing 0 names no active window.
    void setActive(Window window) {
        unsigned long value = window;
        XChangeProperty(display, DefaultRootWindow(display), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
        XFlush(display);
    }
    Window makeWindow() {
        // A 10×10 child of the root that is never mapped; it exists only so its id can carry
        // _NET_WM_PID and be named as the active window.
        const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XFlush(display);
        return w;
    }
    // Moves the pointer to absolute root coordinates on the current screen (-1), then presses and
    // releases the button, all as if the user did it.
    void press(int x, int y, unsigned button) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
    }
};

// What the watcher's handlers reported, in arrival order.
struct Seen {
    std::vector<QPoint> presses;
    int desktopChanges = 0;
    std::vector<std::optional<std::int64_t>> activations;
};

// Members are built in declaration order, so the private server runs before wm connects to it and
// before the watcher opens it by name.
struct Rig {
    test::XvfbServer xvfb{800, 600};
    WindowManager wm{xvfb.display()};
    std::unique_ptr<X11DesktopWatcher> watcher;
    Seen seen;
    Rig() {
        test::qtApplication();
        // open may return null; the handlers are then left unset and each test's ASSERT on watcher
        // stops it.
        watcher = X11DesktopWatcher::open(xvfb.display().c_str());
        if (!watcher) return;
        // The handlers capture this, which works because the watcher is a member and cannot
        // outlive seen's owner.
        watcher->onButtonPress = [this](QPoint p) { seen.presses.push_back(p); };
        watcher->onCurrentDesktopChanged = [this] { ++seen.desktopChanges; };
        watcher->onActiveWindowChanged = [this](std::optional<std::int64_t> pid) { seen.activations.push_back(pid); };
    }
};

TEST(X11DesktopWatcher, ReportsDesktopSwitchesAndActiveWindowsWithTheirPidsOnlyWhileWatching) {
    Rig rig;
    ASSERT_TRUE(rig.watcher);
    ASSERT_TRUE(rig.wm.display);
    const Window root = DefaultRootWindow(rig.wm.display);
    const Window other = rig.wm.makeWindow();
    rig.wm.setCardinal(other, "_NET_WM_PID", 777);
    const Window nameless = rig.wm.makeWindow();

    // Not watching: nothing is selected, nothing comes.
    rig.wm.setCardinal(root, "_NET_CURRENT_DESKTOP", 1);
    rig.wm.setActive(other);
    // The predicate is never true, so this runs the event loop for the whole timeout, long enough
    // for a wrongly reported event to arrive.
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(rig.seen.desktopChanges, 0);
    EXPECT_TRUE(rig.seen.activations.empty());

    rig.watcher->watchRootProperties(true);
    rig.wm.setCardinal(root, "_NET_CURRENT_DESKTOP", 2);
    ASSERT_TRUE(test::spinUntil([&] { return rig.seen.desktopChanges == 1; }));
    rig.wm.setActive(other);
    ASSERT_TRUE(test::spinUntil([&] { return rig.seen.activations.size() == 1; }));
    // 777 is read from the _NET_WM_PID set on `other` above.
    EXPECT_EQ(rig.seen.activations[0], std::optional<std::int64_t>(777));
    rig.wm.setActive(nameless);
    ASSERT_TRUE(test::spinUntil([&] { return rig.seen.activations.size() == 2; }));
    EXPECT_EQ(rig.seen.activations[1], std::nullopt) << "a window naming no pid";
    // A window gone before its pid is read gives no pid and does not end the program.
    const Window gone = rig.wm.makeWindow();
    rig.wm.setActive(gone);
    // The window is destroyed right after it is named active, so the watcher's pid lookup fails;
    // the test only asks that a third activation still arrives.
    XDestroyWindow(rig.wm.display, gone);
    XFlush(rig.wm.display);
    ASSERT_TRUE(test::spinUntil([&] { return rig.seen.activations.size() == 3; }));
    // No active window at all is nobody's activation.
    rig.wm.setActive(0);
    rig.wm.setCardinal(root, "_NET_CURRENT_DESKTOP", 3);
    ASSERT_TRUE(test::spinUntil([&] { return rig.seen.desktopChanges == 2; }));
    EXPECT_EQ(rig.seen.activations.size(), 3u);

    // After watching stops, neither property change is reported.
    rig.watcher->watchRootProperties(false);
    rig.wm.setCardinal(root, "_NET_CURRENT_DESKTOP", 0);
    rig.wm.setActive(other);
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(rig.seen.desktopChanges, 2);
    EXPECT_EQ(rig.seen.activations.size(), 3u);
}

TEST(X11DesktopWatcher, ReportsButtonPressesAnywhereWithThePointerButNotTheWheel) {
    Rig rig;
    ASSERT_TRUE(rig.watcher);
    // Root coordinates; before watchButtons nothing should be selected.
    rig.wm.press(100, 100, 1);
    test::spinUntil([] { return false; }, 100);
    EXPECT_TRUE(rig.seen.presses.empty()) << "not watching yet";

    rig.watcher->watchButtons(true);
    rig.wm.press(300, 200, 1);
    ASSERT_TRUE(test::spinUntil([&] { return rig.seen.presses.size() == 1; }));
    EXPECT_EQ(rig.seen.presses[0], QPoint(300, 200));
    // Button 4 is reported by X as a wheel notch. The button-3 press after it must be the second
    // one reported, so the wheel press was dropped and not merely delayed.
    rig.wm.press(300, 200, 4);  // a wheel notch
    rig.wm.press(50, 60, 3);
    ASSERT_TRUE(test::spinUntil([&] { return rig.seen.presses.size() == 2; }));
    EXPECT_EQ(rig.seen.presses[1], QPoint(50, 60));

    rig.watcher->watchButtons(false);
    // After watchButtons(false), a press must leave the count at 2.
    rig.wm.press(10, 10, 1);
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(rig.seen.presses.size(), 2u);
}

}  // namespace
}  // namespace tembrel
