#pragma once

// Keys and clicks made by the XTest extension on the X server named by
// DISPLAY: they reach the program as a user's would, through the server.

#include <gtest/gtest.h>

#include <initializer_list>

// Xlib last: its macros (None, Status, Bool) would break headers included after it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tembrel::test {

// Holds the modifiers down, presses and releases the key, lets go of the modifiers.
inline void typeOnX(std::initializer_list<KeySym> modifiers, KeySym key) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (KeySym m : modifiers) XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    for (KeySym m : modifiers) XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

// Moves the pointer to a point of the screen and clicks the left button there.
inline void clickOnX(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

// Clicks a point given in an X window's own coordinates, where the X server has that
// window now: a window manager may have moved it since the toolkit last heard.
inline void clickInWindowOnX(unsigned long window, int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    const bool onScreen =
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XCloseDisplay(display);
    ASSERT_TRUE(onScreen) << "the window is not on the screen";
    clickOnX(rootX, rootY);
}

}  // namespace tembrel::test
