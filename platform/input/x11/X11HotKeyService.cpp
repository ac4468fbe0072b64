/*
 * Grabs global hot keys on the root window of Qt's X connection and turns matching presses into
 * dispatched hot-key events. Registration maps the virtual key code to a keysym and then to a
 * server keycode. It grabs that keycode once per lock variant with checked requests, then records
 * a Grab next to the registry entry, linked by the same EventHotKeyRef. Unregistration and the
 * destructor release exactly the variants each Grab was made with. The native event filter strips
 * lock bits from each press and compares it against grabs_.
 */
#include "platform/input/x11/X11HotKeyService.h"

#include <QCoreApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/input/KeyCodeTable.h"
#include "platform/input/UnavailableHotKeyService.h"
#include "platform/input/x11/ApplicationX11Connection.h"

namespace tembrel {

namespace {

constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;
// The modifier bits of a key event's state; the rest are mouse buttons.
constexpr std::uint16_t modifierBits = 0xFF;

// The grab itself plus the same keys with Caps Lock and Num Lock on, which
// the user does not think of as modifiers.
std::array<std::uint16_t, 4> lockVariants(std::uint16_t numLock) {
    // Example with Num Lock on Mod2 (0x10): the masks are 0, 0x02, 0x10 and 0x12. With no Num Lock
    // mask, the last two would repeat the first two.
    return {0, lockMask, numLock, static_cast<std::uint16_t>(lockMask | numLock)};
}

// Only the first two variants are used when Num Lock has no modifier bit.
std::size_t variantCount(std::uint16_t numLock) { return numLock ? 4 : 2; }

}  // namespace

std::shared_ptr<HotKeyService> X11HotKeyService::createForApplication() {
    ApplicationX11Connection x11 = applicationX11Connection();
    // Either branch yields a HotKeyService, so callers need not know whether keys can be grabbed.
    if (x11.connection) return std::make_shared<X11HotKeyService>(x11.connection);
    return std::make_shared<UnavailableHotKeyService>(std::move(x11.unavailable));
}

X11HotKeyService::X11HotKeyService(xcb_connection_t* connection) : connection_(connection) {
    // The first screen's root window is used. Both the grabs and the filter's window check rely on
    // root_.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // The filter is the only path by which presses reach this service.
    if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

X11HotKeyService::~X11HotKeyService() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    // Each grab is released with the lock variants it was made with. The flush sends these
    // requests without waiting for replies.
    for (const Grab& grab : grabs_) ungrab(grab);
    xcb_flush(connection_);
}

std::optional<EventHandlerRef> X11HotKeyService::installEventHandler(EventHandlerProc proc, void* userData) {
    return registry_.addHandler(proc, userData);
}

void X11HotKeyService::removeEventHandler(EventHandlerRef handler) { registry_.removeHandler(handler); }

std::uint8_t X11HotKeyService::keycodeForKeysym(std::uint32_t keysym) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_keycode_t first = setup->min_keycode;
    // The whole keycode range is fetched in one request; for example, min 8 and max 255 give a
    // count of 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first, count),
                                                 nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perKey = reply->keysyms_per_keycode;
    // 0 means not found; X keycodes are never below 8, so 0 cannot be a real key.
    std::uint8_t found = 0;
    // The key that types it unshifted first, then any key that types it at all.
    for (int column = 0; column < perKey && !found; ++column) {
        for (int key = 0; key < count; ++key) {
            if (syms[key * perKey + column] == keysym) {
                // Row key maps back to keycode first + key; for example, row 30 with first 8 is
                // keycode 38.
                found = static_cast<std::uint8_t>(first + key);
                break;
            }
        }
    }
    std::free(reply);
    return found;
}

std::uint16_t X11HotKeyService::numLockMask() const {
    // If no key types Num_Lock, no modifier can carry it, so only two lock variants will be
    // grabbed.
    const std::uint8_t numLock = keycodeForKeysym(XK_Num_Lock);
    if (!numLock) return 0;
    auto* reply = xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (!reply) return 0;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    std::uint16_t mask = 0;
    // The modifier map has 8 rows (Shift, Lock, Control, Mod1 to Mod5), each perModifier keycodes
    // wide. The row holding Num Lock's key gives its bit; for example, row 4 (Mod2) gives 0x10.
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (keys[modifier * perModifier + i] == numLock) mask = static_cast<std::uint16_t>(1u << modifier);
    std::free(reply);
    return mask;
}

OSStatus X11HotKeyService::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id,
                                               std::uint32_t /*options*/, EventHotKeyRef& out) {
    // out is cleared so that no failure path leaves the caller a ref.
    out = {};
    // X lets one client grab a key twice; the second binding is refused here.
    if (registry_.contains(keyCode, modifiers)) return eventHotKeyExistsErr;
    const auto keysym = keysymForVirtualKeyCode(keyCode);
    // A key code with no keysym, or a keysym no key types, is refused as invalid.
    if (!keysym) return eventHotKeyInvalidErr;
    const std::uint8_t keycode = keycodeForKeysym(*keysym);
    if (!keycode) return eventHotKeyInvalidErr;
    const auto xModifiers = static_cast<std::uint16_t>(xModifiersForCarbonModifiers(modifiers));
    // Two virtual bindings can land on the same X key and modifiers, which would collide with an
    // existing grab.
    for (const Grab& grab : grabs_)
        if (grab.keycode == keycode && grab.modifiers == xModifiers) return eventHotKeyExistsErr;

    // The Num Lock mask is stored with the grab, so later ungrabs and matching use the same
    // variants even if the mapping changes.
    Grab grab{{}, keycode, xModifiers, numLockMask()};
    const auto variants = lockVariants(grab.numLock);
    const std::size_t n = variantCount(grab.numLock);
    std::array<xcb_void_cookie_t, 4> cookies{};
    // All variants are requested before any is checked, so the server answers them together.
    for (std::size_t i = 0; i < n; ++i)
        cookies[i] = xcb_grab_key_checked(connection_, 1, root_, static_cast<std::uint16_t>(xModifiers | variants[i]),
                                          keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Each check waits for the server's answer, so another client's grab
    // (BadAccess) is known now.
    OSStatus status = noErr;
    std::array<bool, 4> grabbed{};
    for (std::size_t i = 0; i < n; ++i) {
        xcb_generic_error_t* error = xcb_request_check(connection_, cookies[i]);
        grabbed[i] = error == nullptr;
        if (error) {
            // Only the first error decides the status: BadAccess means another client holds the
            // key; anything else counts as invalid.
            if (status == noErr) status = error->error_code == XCB_ACCESS ? eventHotKeyExistsErr : eventHotKeyInvalidErr;
            std::free(error);
        }
    }
    // A partly made grab is undone, so a refused registration leaves no variant grabbed.
    if (status != noErr) {
        for (std::size_t i = 0; i < n; ++i)
            if (grabbed[i])
                xcb_ungrab_key(connection_, keycode, root_, static_cast<std::uint16_t>(xModifiers | variants[i]));
        sync();
        return status;
    }
    // Only a fully grabbed key enters the registry, which keeps registry_ and grabs_ in step.
    grab.ref = registry_.add(keyCode, modifiers, id);
    grabs_.push_back(grab);
    out = grab.ref;
    return noErr;
}

void X11HotKeyService::sync() const {
    // A round trip: once it returns, the server has done our earlier
    // requests, so a released key is free for other clients.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

// Sends the ungrabs without waiting; callers sync or flush afterwards.
void X11HotKeyService::ungrab(const Grab& grab) {
    const auto variants = lockVariants(grab.numLock);
    for (std::size_t i = 0; i < variantCount(grab.numLock); ++i)
        xcb_ungrab_key(connection_, grab.keycode, root_, static_cast<std::uint16_t>(grab.modifiers | variants[i]));
}

OSStatus X11HotKeyService::unregisterEventHotKey(EventHotKeyRef hotKey) {
    // An unknown ref is refused before grabs_ is touched, so no key is released for it.
    if (!registry_.remove(hotKey)) return eventHotKeyInvalidErr;
    std::erase_if(grabs_, [&](const Grab& grab) {
        if (grab.ref != hotKey) return false;
        ungrab(grab);
        return true;
    });
    sync();
    return noErr;
}

bool X11HotKeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Returning false leaves every event not consumed here to Qt.
    if (eventType != "xcb_generic_event_t" || !message) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client; masking it off treats such presses like
    // real ones.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->event != root_) return false;
    for (const Grab& grab : grabs_) {
        // Lock bits are removed per grab with that grab's own Num Lock mask. For example, state
        // 0x14 (Control+Mod2) with numLock 0x10 leaves 0x04, which matches a Control grab.
        const auto state = static_cast<std::uint16_t>(press->state & modifierBits & ~(lockMask | grab.numLock));
        if (press->detail != grab.keycode || state != grab.modifiers) continue;
        const HotKeyRegistry::Registration* registration = registry_.find(grab.ref);
        // A grab without a registration passes the press on to Qt.
        if (!registration) return false;
        // Copied: a handler may change the registrations.
        const HotKeyEvent hotKeyEvent{registration->id};
        registry_.dispatch(hotKeyEvent);
        // True consumes the press, so Qt never sees it.
        return true;
    }
    return false;
}

}  // namespace tembrel
