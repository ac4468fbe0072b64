#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/input/HotKeyRegistry.h"
#include "platform/input/HotKeyService.h"

struct xcb_connection_t;

namespace tembrel {

// Global hot keys on X11: each registration grabs its key on the root window
// of Qt's own X connection, also with Caps Lock and Num Lock on, and key
// presses arrive through Qt's native event filter. A key another client has
// grabbed (BadAccess) is reported as eventHotKeyExistsErr. Only presses that
// match one of our grabs are acted on; everything else goes on to Qt.
// Main thread only; needs a QGuiApplication on the xcb platform, and goes
// before it (it uses Qt's connection).
class X11HotKeyService final : public HotKeyService, public QAbstractNativeEventFilter {
public:
    // Our grabs on Qt's connection when the application runs on X11;
    // otherwise a service that refuses every registration and says why once
    // (a Wayland session without X, or no display at all).
    static std::shared_ptr<HotKeyService> createForApplication();

    explicit X11HotKeyService(xcb_connection_t* connection);
    ~X11HotKeyService() override;
    X11HotKeyService(const X11HotKeyService&) = delete;
    X11HotKeyService& operator=(const X11HotKeyService&) = delete;

    std::optional<EventHandlerRef> installEventHandler(EventHandlerProc proc, void* userData) override;
    void removeEventHandler(EventHandlerRef handler) override;
    OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id,
                                 std::uint32_t options, EventHotKeyRef& out) override;
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        EventHotKeyRef ref;
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;  // without Lock and Num Lock
        std::uint16_t numLock = 0;    // Num Lock's mask when grabbed; 0 when it has none
    };

    std::uint8_t keycodeForKeysym(std::uint32_t keysym) const;
    std::uint16_t numLockMask() const;
    void ungrab(const Grab& grab);
    void sync() const;

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
    HotKeyRegistry registry_;
    std::vector<Grab> grabs_;
};

}  // namespace tembrel
