/*
 * Tests the hot key handler registry and two hot key services. The registry calls handlers in the
 * order they were added until one returns noErr, and it skips a handler removed during the same
 * dispatch. The simulated service keeps track of which key and modifier pairs are taken, by itself
 * or elsewhere, and frees a pair again when it is unregistered. The unavailable service accepts
 * handlers but refuses every registration and logs its reason once. Handlers are plain functions
 * whose user-data pointer carries the test's record of calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/HotKeyRegistry.h"
#include "platform/input/SimulatedHotKeyService.h"
#include "platform/input/UnavailableHotKeyService.h"

namespace tembrel {
namespace {

struct Calls {
    std::vector<std::string> log;
};

// Returns eventNotHandledErr so dispatch goes on to the next handler.
OSStatus answerNotHandled(EventHandlerCallRef, const HotKeyEvent*, void* data) {
    static_cast<Calls*>(data)->log.push_back("first");
    return eventNotHandledErr;
}
OSStatus answerHandled(EventHandlerCallRef, const HotKeyEvent* event, void* data) {
    // Logs the event's id: the event {1, 5} gives "second 5".
    static_cast<Calls*>(data)->log.push_back("second " + std::to_string(event->directObject->id));
    return noErr;
}
OSStatus neverCalled(EventHandlerCallRef, const HotKeyEvent*, void* data) {
    static_cast<Calls*>(data)->log.push_back("third");
    return noErr;
}

TEST(HotKeyRegistry, HandlersInOrderUntilOneHandlesTheEvent) {
    HotKeyRegistry registry;
    Calls calls;
    const HotKeyEvent event{EventHotKeyID{1, 5}};
    // With no handlers, dispatch reports the event as not handled.
    EXPECT_EQ(registry.dispatch(event), eventNotHandledErr) << "no handler";
    registry.addHandler(&answerNotHandled, &calls);
    const EventHandlerRef second = registry.addHandler(&answerHandled, &calls);
    registry.addHandler(&neverCalled, &calls);
    EXPECT_EQ(registry.dispatch(event), noErr);
    // The third handler is never called because the second one returned noErr.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"first", "second 5"}));

    // With the second handler removed, dispatch reaches the third, which now handles the event.
    registry.removeHandler(second);
    calls.log.clear();
    EXPECT_EQ(registry.dispatch(event), noErr);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"first", "third"}));
}

struct Remover {
    HotKeyRegistry* registry;
    EventHandlerRef victim;
    bool victimCalled = false;
};

OSStatus removeOther(EventHandlerCallRef, const HotKeyEvent*, void* data) {
    auto* r = static_cast<Remover*>(data);
    r->registry->removeHandler(r->victim);
    return eventNotHandledErr;
}
OSStatus victim(EventHandlerCallRef, const HotKeyEvent*, void* data) {
    static_cast<Remover*>(data)->victimCalled = true;
    return noErr;
}

TEST(HotKeyRegistry, HandlerRemovedDuringDeliveryIsNotCalled) {
    HotKeyRegistry registry;
    // The victim ref starts empty and is filled in once the victim is added after the remover.
    Remover remover{&registry, {}};
    registry.addHandler(&removeOther, &remover);
    remover.victim = registry.addHandler(&victim, &remover);
    // The remover runs first and removes the victim mid-dispatch; no remaining handler returns
    // noErr, so the result is eventNotHandledErr.
    EXPECT_EQ(registry.dispatch(HotKeyEvent{EventHotKeyID{1, 1}}), eventNotHandledErr);
    EXPECT_FALSE(remover.victimCalled);
}

TEST(SimulatedHotKeyService, RefusesTakenCombinations) {
    SimulatedHotKeyService service;
    // Marks key 46 with these modifiers as held by another program, so registering it here must
    // fail.
    service.holdElsewhere(46, 0x1800);
    EventHotKeyRef first, again, taken, other;
    EXPECT_EQ(service.registerEventHotKey(35, 0x1800, {1, 7}, 0, first), noErr);
    EXPECT_TRUE(first);
    // The same key and modifiers with a different id are refused, and the out ref is left empty.
    EXPECT_EQ(service.registerEventHotKey(35, 0x1800, {1, 6}, 0, again), eventHotKeyExistsErr);
    EXPECT_FALSE(again);
    EXPECT_EQ(service.registerEventHotKey(46, 0x1800, {1, 3}, 0, taken), eventHotKeyExistsErr);
    EXPECT_EQ(service.registerEventHotKey(35, 0x1A00, {1, 5}, 0, other), noErr) << "other modifiers: another key";
    EXPECT_EQ(service.unregisterEventHotKey(first), noErr);
    // A second unregister of the same ref fails, since the ref is no longer valid.
    EXPECT_EQ(service.unregisterEventHotKey(first), eventHotKeyInvalidErr);
    EXPECT_EQ(service.registerEventHotKey(35, 0x1800, {1, 6}, 0, again), noErr) << "free again";
}

TEST(UnavailableHotKeyService, RefusesEveryRegistrationAndSaysWhyOnce) {
    UnavailableHotKeyService service("no X11 display");
    CapturingLogSink log;
    Calls calls;
    // Installing a handler still succeeds; only registration is refused.
    EXPECT_TRUE(service.installEventHandler(&answerHandled, &calls));
    // Three refusals, one of them a repeat of key 46, still produce a single log line.
    for (std::uint32_t code : {46u, 35u, 46u}) {
        EventHotKeyRef ref;
        EXPECT_EQ(service.registerEventHotKey(code, 0x1800, {1, 1}, 0, ref), hotKeysUnavailableErr);
        EXPECT_FALSE(ref);
    }
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Tembrel: global keyboard shortcuts are unavailable: no X11 display"});
}

}  // namespace
}  // namespace tembrel
