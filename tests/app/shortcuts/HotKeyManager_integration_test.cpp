#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shortcuts/HotKeyManager.h"
#include "platform/core/Log.h"
#include "platform/input/x11/X11HotKeyService.h"
#include "support/XvfbServer.h"

// After our headers: Qt's emit macro must not meet the reactive layer's emit.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

// Xlib last: its macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tembrel {
namespace {

using A = ShortcutAction;

int lastXError = 0;
int recordXError(Display*, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

// Global shortcuts on a private X server, with Qt on the xcb platform as in
// the program, and a second X client that grabs keys and types.
class X11HotKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new test::XvfbServer();
        server_->exportDisplay();
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "hotkeys-test";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        delete server_;
    }

    void SetUp() override {
        other_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(other_, nullptr);
        service_ = X11HotKeyService::createForApplication();
        manager_ = std::make_unique<HotKeyManager>(defaults_, service_);
        manager_->onAction = [this](ShortcutAction a) { actions_.push_back(a); };
    }
    void TearDown() override {
        manager_.reset();
        service_.reset();
        XCloseDisplay(other_);
    }

    unsigned keycode(KeySym keysym) const { return XKeysymToKeycode(other_, keysym); }

    // Whether the other client gets the grab; it gives it back at once.
    bool otherClientCanGrab(KeySym keysym, unsigned modifiers) {
        XSync(other_, False);
        lastXError = 0;
        auto previous = XSetErrorHandler(&recordXError);
        XGrabKey(other_, int(keycode(keysym)), modifiers, DefaultRootWindow(other_), True, GrabModeAsync,
                 GrabModeAsync);
        XSync(other_, False);
        const bool grabbed = lastXError == 0;
        if (grabbed) XUngrabKey(other_, int(keycode(keysym)), modifiers, DefaultRootWindow(other_));
        XSync(other_, False);
        XSetErrorHandler(previous);
        if (lastXError != 0 && lastXError != BadAccess) ADD_FAILURE() << "X error " << lastXError;
        return grabbed;
    }

    // Presses the keys in order, then releases them in reverse, as a user would.
    void type(std::vector<KeySym> keys) {
        for (KeySym k : keys) XTestFakeKeyEvent(other_, keycode(k), True, CurrentTime);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) XTestFakeKeyEvent(other_, keycode(*it), False, CurrentTime);
        XFlush(other_);
    }

    // Runs Qt's event loop, woken by X events, until the condition holds; the
    // deadline only bounds a failing test.
    static bool waitFor(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(10000);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        return true;
    }

    static inline test::XvfbServer* server_ = nullptr;
    static inline QGuiApplication* app_ = nullptr;
    Display* other_ = nullptr;
    Preferences defaults_;
    std::shared_ptr<HotKeyService> service_;
    std::unique_ptr<HotKeyManager> manager_;
    std::vector<ShortcutAction> actions_;
};

TEST_F(X11HotKeys, RegistrationGrabsTheKeyWithAndWithoutLocks) {
    ASSERT_TRUE(otherClientCanGrab(XK_m, ControlMask | Mod1Mask));
    CapturingLogSink log;
    manager_->setEnabled(true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(manager_->registered().size(), 7u);
    for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
        EXPECT_FALSE(otherClientCanGrab(XK_m, ControlMask | Mod1Mask | locks)) << "locks " << locks;
        EXPECT_FALSE(otherClientCanGrab(XK_m, ControlMask | Mod1Mask | ShiftMask | locks)) << "locks " << locks;
    }
    EXPECT_TRUE(otherClientCanGrab(XK_m, ControlMask)) << "only the bound combination is taken";

    manager_->setEnabled(false);
    EXPECT_TRUE(otherClientCanGrab(XK_m, ControlMask | Mod1Mask)) << "unregistering releases the key";
    EXPECT_TRUE(otherClientCanGrab(XK_m, ControlMask | Mod1Mask | LockMask));
}

TEST_F(X11HotKeys, GrabHeldByAnotherClientGivesTheRefusalLine) {
    XGrabKey(other_, int(keycode(XK_p)), ControlMask | Mod1Mask, DefaultRootWindow(other_), True, GrabModeAsync,
             GrabModeAsync);
    XSync(other_, False);
    CapturingLogSink log;
    manager_->setEnabled(true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "Tembrel: couldn't register shortcut Ctrl+Alt+P (-9878) "
                               "— probably in use by another app"});
    EXPECT_EQ(manager_->registered().size(), 6u);
    // The lock variants that were granted before the refusal are given back.
    XUngrabKey(other_, int(keycode(XK_p)), ControlMask | Mod1Mask, DefaultRootWindow(other_));
    EXPECT_TRUE(otherClientCanGrab(XK_p, ControlMask | Mod1Mask | LockMask));
    EXPECT_TRUE(otherClientCanGrab(XK_p, ControlMask | Mod1Mask | Mod2Mask));

    log.clear();
    manager_->registerAll();
    EXPECT_TRUE(log.lines().empty()) << "freed now, so the next registration takes it";
    EXPECT_EQ(manager_->registered().size(), 7u);
}

TEST_F(X11HotKeys, SynthesisedKeyPressReachesOnAction) {
    manager_->setEnabled(true);
    struct Case {
        std::vector<KeySym> keys;
        ShortcutAction action;
    };
    const Case cases[] = {
        {{XK_Control_L, XK_Alt_L, XK_Up}, A::appVolumeUp},
        {{XK_Control_L, XK_Alt_L, XK_Shift_L, XK_M}, A::outputMute},
        {{XK_Control_L, XK_Alt_L, XK_p}, A::nextPreset},
    };
    for (const Case& c : cases) {
        actions_.clear();
        type(c.keys);
        ASSERT_TRUE(waitFor([&] { return !actions_.empty(); })) << rawValue(c.action);
        EXPECT_EQ(actions_, std::vector<ShortcutAction>{c.action});
    }

    // With Num Lock on the same keys still act.
    type({XK_Num_Lock});
    actions_.clear();
    type({XK_Control_L, XK_Alt_L, XK_Down});
    ASSERT_TRUE(waitFor([&] { return !actions_.empty(); }));
    EXPECT_EQ(actions_, std::vector<ShortcutAction>{A::appVolumeDown});
    type({XK_Num_Lock});

    // A rebinding takes effect at once; the old keys do nothing, so the next
    // action seen is the new binding's.
    manager_->setCombo(KeyCombo{96, 0, "F5"}, A::appMute);
    actions_.clear();
    type({XK_Control_L, XK_Alt_L, XK_m});
    type({XK_F5});
    ASSERT_TRUE(waitFor([&] { return !actions_.empty(); }));
    EXPECT_EQ(actions_, std::vector<ShortcutAction>{A::appMute});
}

}  // namespace
}  // namespace tembrel
