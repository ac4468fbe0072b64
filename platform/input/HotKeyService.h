#pragma once

#include <cstdint>
#include <optional>

namespace tembrel {

// Results of the hot-key service, with the values the stored bindings' log
// lines have always shown.
using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;   // the combination is taken
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;  // no such key on this keyboard
inline constexpr OSStatus hotKeysUnavailableErr = -9868;  // no display to grab keys on

constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

// What a registration answers to: the registering program's signature and
// its own number for the key.
struct EventHotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    bool operator==(const EventHotKeyID&) const = default;
};

// One registered hot key; 0 is none.
struct EventHotKeyRef {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const EventHotKeyRef&) const = default;
};

// One installed hot-key event handler; 0 is none.
struct EventHandlerRef {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const EventHandlerRef&) const = default;
};

// A hot-key-pressed event. Its direct object names the hot key; an event
// may lack it.
struct HotKeyEvent {
    std::optional<EventHotKeyID> directObject;
};

// Reads the event's direct object; eventParameterNotFoundErr without one.
inline OSStatus getEventHotKeyID(const HotKeyEvent& event, EventHotKeyID& out) {
    if (!event.directObject) return eventParameterNotFoundErr;
    out = *event.directObject;
    return noErr;
}

// Stands for the rest of the handler chain; handlers here never call it.
struct EventHandlerCall;
using EventHandlerCallRef = EventHandlerCall*;
using EventHandlerProc = OSStatus (*)(EventHandlerCallRef next, const HotKeyEvent* event, void* userData);

// Global hot keys: key combinations that reach the program whatever
// application is in front. Keys are the stored virtual key codes and Carbon
// modifier masks (KeyCodeTable.h maps them to the keyboard). Events are
// delivered on the main thread, to the installed handlers in the order they
// were installed, until one answers other than eventNotHandledErr.
// Main thread only.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;

    // userData is handed back to proc as is, never owned. nullopt when the
    // handler could not be installed.
    virtual std::optional<EventHandlerRef> installEventHandler(EventHandlerProc proc, void* userData) = 0;
    virtual void removeEventHandler(EventHandlerRef handler) = 0;

    // noErr and a reference in out, or an error and out left empty. A
    // combination this service has registered already, or that another
    // program holds, gives eventHotKeyExistsErr.
    virtual OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id,
                                         std::uint32_t options, EventHotKeyRef& out) = 0;
    virtual OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) = 0;
};

}  // namespace tembrel
