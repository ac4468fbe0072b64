// Media keys on a private X server: XTest presses reach the source as
// auxiliary key events while another client's grab still gets the key.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/x11/X11MediaKeyEventSource.h"
#include "support/XvfbServer.h"

namespace tembrel {
namespace {

// One QCoreApplication for the whole process, created on first call. argc and argv are static
// because Qt needs them to stay valid for the application's lifetime.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "x11-media-keys-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Lets unique_ptr close the client connection when it goes out of scope.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Members are built in declaration order, so the server runs before source is constructed with its
// display name, and source is destroyed before the server goes away.
class X11MediaKeysTest : public ::testing::Test {
protected:
    test::XvfbServer xvfb;
    std::vector<SystemDefinedEvent> seen;
    X11MediaKeyEventSource source{xvfb.display()};

    // The Qt application must exist before the source starts; every test in this fixture begins
    // with the source started.
    void SetUp() override {
        application();
        ASSERT_TRUE(source.start([this](const SystemDefinedEvent& e) { seen.push_back(e); }));
    }

    // Each call opens a separate client, standing for the keyboard or another program; it throws
    // instead of returning null so a test cannot use a dead connection.
    DisplayPtr connect() const {
        DisplayPtr display(XOpenDisplay(xvfb.display().c_str()));
        if (!display) throw std::runtime_error("cannot reach the test X server");
        return display;
    }

    // Returns 0 when the server's keymap has no key for the keysym.
    static KeyCode keycode(Display* d, KeySym sym) { return XKeysymToKeycode(d, sym); }

    // XSync waits until the server has handled both fake events, so they are already queued before
    // the test waits for the source.
    static void tap(Display* d, KeyCode code) {
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XSync(d, False);
    }

    // Runs Qt's loop until `count` events arrived (or 5 s passed).
    void waitForEvents(std::size_t count) {
        // Waits at most 5000 ms; with Qt's 50 ms wait per round, the deadline is checked several
        // times a second.
        const QDeadlineTimer deadline(5000);
        while (seen.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

TEST_F(X11MediaKeysTest, EachVolumeKeyArrivesAsAKeyDownThenAKeyUp) {
    auto client = connect();
    struct Case {
        KeySym keysym;
        std::uint32_t code;
    };
    const Case cases[] = {{XF86XK_AudioRaiseVolume, 0}, {XF86XK_AudioLowerVolume, 1}, {XF86XK_AudioMute, 7}};
    for (const Case& c : cases) {
        seen.clear();
        ASSERT_NE(keycode(client.get(), c.keysym), 0) << "the server's keymap has the key";
        // The ordinary key is tapped first; if it were reported, the first event seen would not
        // match the expected pair.
        tap(client.get(), keycode(client.get(), XK_a));  // an ordinary key is not reported
        tap(client.get(), keycode(client.get(), c.keysym));
        waitForEvents(2);
        // State 0x0A is the key-down and 0x0B the key-up, each without repeat.
        EXPECT_EQ(seen, (std::vector<SystemDefinedEvent>{auxControlButtonEvent(c.code, 0x0A, false),
                                                         auxControlButtonEvent(c.code, 0x0B, false)}))
            << c.code;
    }
}

TEST_F(X11MediaKeysTest, AKeyAnotherClientGrabbedStillReachesBoth) {
    auto grabber = connect();
    const KeyCode raise = keycode(grabber.get(), XF86XK_AudioRaiseVolume);
    ASSERT_NE(raise, 0);
    const Window root = DefaultRootWindow(grabber.get());
    // A passive grab on the root for any modifiers, as a program that owns the volume key would
    // hold; XSync makes sure it is in place before the press.
    XGrabKey(grabber.get(), raise, AnyModifier, root, True, GrabModeAsync, GrabModeAsync);
    XSync(grabber.get(), False);

    auto presser = connect();
    tap(presser.get(), raise);

    // The grabbing client gets the press: the key was observed, not consumed.
    pollfd fd{ConnectionNumber(grabber.get()), POLLIN, 0};
    XEvent event{};
    bool pressed = false;
    const QDeadlineTimer deadline(5000);
    while (!pressed && !deadline.hasExpired()) {
        if (XPending(grabber.get()) == 0) {
            ::poll(&fd, 1, 50);
            continue;
        }
        XNextEvent(grabber.get(), &event);
        // Events other than this key's press are skipped until the press comes or the deadline
        // passes.
        pressed = event.type == KeyPress && event.xkey.keycode == raise;
    }
    EXPECT_TRUE(pressed) << "the grab still receives the key";

    waitForEvents(2);
    ASSERT_FALSE(seen.empty()) << "the press reached the source despite the grab";
    // Only the first event is checked; the key-up may or may not have arrived by then.
    EXPECT_EQ(seen.front(), auxControlButtonEvent(0, 0x0A, false));
}

TEST_F(X11MediaKeysTest, StoppedItDeliversNothingAndStartsAfresh) {
    // Stopping first means the mute tap below is sent while nobody listens.
    source.stop();
    auto client = connect();
    tap(client.get(), keycode(client.get(), XF86XK_AudioMute));
    ASSERT_TRUE(source.start([this](const SystemDefinedEvent& e) { seen.push_back(e); }));
    tap(client.get(), keycode(client.get(), XF86XK_AudioLowerVolume));
    // Two events are expected: key 1's down and up after the restart, with nothing left over from
    // the mute tap.
    waitForEvents(2);
    // The mute key went by while stopped; the first key heard is the one after the restart.
    EXPECT_EQ(seen, (std::vector<SystemDefinedEvent>{auxControlButtonEvent(1, 0x0A, false),
                                                     auxControlButtonEvent(1, 0x0B, false)}));
}

TEST(X11MediaKeysWithoutDisplay, StartsNothingAndSaysSoOnce) {
    application();
    CapturingLogSink log;
    // The display name points at no running server, so the connection fails.
    X11MediaKeyEventSource source(":31999");  // no server there
    EXPECT_FALSE(source.start([](const SystemDefinedEvent&) {}));
    EXPECT_FALSE(source.start([](const SystemDefinedEvent&) {}));
    // Two failed starts still log the reason only once.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Tembrel: media keys are unavailable: no X11 display"});
}

}  // namespace
}  // namespace tembrel
