// The HUD window on a real X server: it takes no focus, lets clicks through
// to the window below and asks to be on every desktop, above the others.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "app/hud/QtVolumeHUDPanel.h"
#include "support/XcbApplication.h"

namespace tembrel {
namespace {

using test::waitFor;
using test::xcbApplication;

// Returns the xcb connection that Qt itself uses for its X11 windows, so every query below goes to
// the same server as the widgets under test; it needs the application that SetUp makes sure of.
xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Interns with only_if_exists set to 0, so the server creates the atom if it is missing. A failed
// request leaves a null reply and yields XCB_ATOM_NONE. The reply is malloc'd by xcb and is
// released with std::free even when it is null.
xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (reply) a = reply->atom;
    std::free(reply);
    return a;
}

// Reads at most 64 32-bit units from offset 0 without deleting the property. Values come back only
// for format 32, and the byte length is divided by 4 to give the count. An absent property, one of
// another type or a failed request all give an empty vector, so comparing against an expected list
// fails rather than crashes.
std::vector<std::uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type) {
    auto* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), type, 0, 64), nullptr);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// A window that counts the presses it receives.
class ClickTarget : public QWidget {
public:
    // The first test expects exactly one press, the one that passed through the HUD.
    int presses = 0;

protected:
    // Any button counts; the event itself is not read.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class VolumeHUDOnX11 : public ::testing::Test {
protected:
    // The widgets and connection() need a running Qt application on the X11 platform, so each test
    // first calls xcbApplication().
    void SetUp() override { xcbApplication(); }
};

TEST_F(VolumeHUDOnX11, TheFrontWindowKeepsTheFocusAndClicksReachIt) {
    ClickTarget front;
    auto* layout = new QVBoxLayout(&front);
    auto* field = new QLineEdit(&front);
    layout->addWidget(field);
    layout->addStretch(1);
    // Covering the whole primary screen puts this window under the HUD wherever the HUD sits, so a
    // click at the HUD's centre can only land here if it passes through.
    front.setGeometry(QGuiApplication::primaryScreen()->geometry());
    front.show();
    front.activateWindow();
    field->setFocus();
    // Activation goes through the window manager and is asynchronous, so the test polls until the
    // field really has the focus.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; }));

    QtVolumeHUDPanel panel({});
    panel.present({"Output volume", 0.75f, false, std::nullopt, 1.5f});
    // After the HUD is mapped, up to 100 ms of events are processed, so a focus change the window
    // manager makes afterwards has time to arrive before the checks.
    ASSERT_TRUE(waitFor([&] { return panel.window()->windowHandle()->isExposed(); }));
    QApplication::processEvents(QEventLoop::AllEvents, 100);

    EXPECT_EQ(QApplication::focusWidget(), field) << "showing the HUD does not take the focus";
    EXPECT_NE(QApplication::activeWindow(), panel.window());
    // Asks the X server for its focus window as well, since Qt's view of focus alone would not
    // show the server giving the focus to the HUD.
    auto* focus = xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus->focus, static_cast<xcb_window_t>(panel.window()->winId()));
    std::free(focus);

    // A click in the middle of the HUD goes to the window below it.
    Display* pointer = XOpenDisplay(nullptr);
    // A separate Xlib connection injects the press through XTest, so the server routes it as real
    // pointer input rather than as a Qt event.
    ASSERT_NE(pointer, nullptr);
    // The geometry of a top-level window is in screen coordinates, which is what the fake motion
    // event expects.
    const QPoint centre = panel.window()->geometry().center();
    XTestFakeMotionEvent(pointer, -1, centre.x(), centre.y(), CurrentTime);
    XTestFakeButtonEvent(pointer, 1, True, CurrentTime);
    XTestFakeButtonEvent(pointer, 1, False, CurrentTime);
    // XSync waits until the server has processed the motion and both button events, so they are
    // not lost when the display is closed.
    XSync(pointer, False);
    XCloseDisplay(pointer);
    EXPECT_TRUE(waitFor([&] { return front.presses == 1; })) << "the click passed through the HUD";
}

TEST_F(VolumeHUDOnX11, AsksForEveryDesktopAboveTheOthersAndNoTaskbarEntry) {
    QtVolumeHUDPanel panel({});
    panel.present({"Output volume", 0.75f, false, std::nullopt, 1.5f});
    ASSERT_TRUE(waitFor([&] { return panel.window()->windowHandle()->isExposed(); }));
    const auto window = static_cast<xcb_window_t>(panel.window()->winId());

    // Window managers give no focus to a window whose hints refuse input.
    const std::vector<std::uint32_t> hints = property(window, "WM_HINTS", XCB_ATOM_WM_HINTS);
    // ICCCM puts the flags in word 0 and the input field in word 1, so both words must be present.
    ASSERT_GE(hints.size(), 2u);
    EXPECT_TRUE(hints[0] & 1u) << "the input hint is set";
    EXPECT_EQ(hints[1], 0u) << "and says no input";
    // Under EWMH, 0xFFFFFFFF as the desktop means all desktops.
    EXPECT_EQ(property(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<std::uint32_t>{0xFFFFFFFF});
    const std::vector<std::uint32_t> states = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    for (const char* state : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"})
        EXPECT_NE(std::find(states.begin(), states.end(), atom(state)), states.end()) << state;

    // Shown again after a hide, it keeps them.
    panel.orderOut();
    panel.present({"Output volume", 0.8f, false, std::nullopt, 1.5f});
    ASSERT_TRUE(waitFor([&] { return panel.window()->windowHandle()->isExposed(); }));
    const std::vector<std::uint32_t> again = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_NE(std::find(again.begin(), again.end(), atom("_NET_WM_STATE_STICKY")), again.end());
}

}  // namespace
}  // namespace tembrel
