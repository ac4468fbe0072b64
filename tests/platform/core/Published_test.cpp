/*
 * Exercises Published, PassthroughSubject, Cancellable and CancellableBag as synchronous
 * notification. Published stores a value, hands it to each new sink at once and re-emits it on
 * every assignment, while a PassthroughSubject forwards only what is sent after subscribing. The
 * tests cover reentrancy: cancelling, subscribing or assigning from inside a callback, and
 * destroying the source during an emission or before its subscriptions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Cancellable.h"
#include "platform/core/PassthroughSubject.h"
#include "platform/core/Published.h"

namespace tembrel {
namespace {

TEST(PublishedTest, SubscribingDeliversCurrentValueThenEveryAssignment) {
    Published<int> p(1);
    std::vector<int> got;
    auto c = p.sink([&](int v) { got.push_back(v); });
    // sink calls the callback with the current value before it returns.
    EXPECT_EQ(got, (std::vector<int>{1}));

    p = 1;  // equal values are emitted too
    p.set(2);
    p = 2;
    EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(p.value(), 2);
}

TEST(PublishedTest, SubscribersSeeTheStoredValue) {
    Published<std::optional<std::string>> uid;
    std::vector<std::optional<std::string>> seenByFirst, seenBySecond;
    auto a = uid.sink([&](const auto& v) {
        EXPECT_EQ(uid.value(), v);
        seenByFirst.push_back(uid.value());
    });
    auto b = uid.sink([&](const auto&) { seenBySecond.push_back(uid.value()); });
    uid = "dev-1";
    uid = std::nullopt;
    // The empty optional comes first because a default-constructed Published holds nullopt, and
    // each callback reads the already-stored value, so value() matches the argument.
    const std::vector<std::optional<std::string>> expected = {std::nullopt, "dev-1", std::nullopt};
    EXPECT_EQ(seenByFirst, expected);
    EXPECT_EQ(seenBySecond, expected);
}

TEST(PublishedTest, CancelledOrDestroyedSubscriptionReceivesNothingMore) {
    Published<int> p(0);
    std::vector<int> cancelled, destroyed, kept;
    auto c1 = p.sink([&](int v) { cancelled.push_back(v); });
    auto c3 = p.sink([&](int v) { kept.push_back(v); });
    {
        auto c2 = p.sink([&](int v) { destroyed.push_back(v); });
        p = 1;
    }
    c1.cancel();
    EXPECT_FALSE(c1.isActive());
    c1.cancel();  // twice is harmless
    p = 2;
    // c2 was destroyed at the end of its block and c1 was cancelled, so both stopped after 1,
    // while c3 also got 2.
    EXPECT_EQ(cancelled, (std::vector<int>{0, 1}));
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1}));
    EXPECT_EQ(kept, (std::vector<int>{0, 1, 2}));
}

TEST(PublishedTest, MovedCancellableKeepsSubscriptionAndAssignmentCancelsOld) {
    Published<int> p(0);
    std::vector<int> first, second;
    Cancellable held;
    {
        auto c = p.sink([&](int v) { first.push_back(v); });
        // Moving hands the live subscription to held, so destroying the moved-from c at the end of
        // the block does not cancel it.
        held = std::move(c);
    }
    p = 1;
    EXPECT_EQ(first, (std::vector<int>{0, 1}));

    held = p.sink([&](int v) { second.push_back(v); });  // cancels the first subscription
    p = 2;
    EXPECT_EQ(first, (std::vector<int>{0, 1}));
    // The new subscription starts with 1, the value that was current when it subscribed.
    EXPECT_EQ(second, (std::vector<int>{1, 2}));
}

TEST(PublishedTest, CancellingInsideACallbackStopsSelfAndLaterSubscribers) {
    Published<int> p(0);
    std::vector<std::string> log;
    Cancellable self, later;
    self = p.sink([&](int v) {
        log.push_back("self " + std::to_string(v));
        if (v == 1) {
            self.cancel();
            later.cancel();  // subscribed after this one: must not get 1 either
        }
    });
    later = p.sink([&](int v) { log.push_back("later " + std::to_string(v)); });
    p = 1;
    p = 2;
    // later was subscribed before the emission of 1 began, yet cancelling it during that emission
    // keeps the value from it, and neither callback hears 2.
    EXPECT_EQ(log, (std::vector<std::string>{"self 0", "later 0", "self 1"}));
}

TEST(PublishedTest, SubscribingInsideACallbackGetsCurrentValueOnce) {
    Published<int> p(0);
    std::vector<std::string> log;
    std::vector<Cancellable> inner;
    auto outer = p.sink([&](int v) {
        log.push_back("outer " + std::to_string(v));
        if (v == 1) {
            inner.push_back(p.sink([&](int w) { log.push_back("inner " + std::to_string(w)); }));
        }
    });
    p = 1;
    p = 2;
    // The inner sink gets 1 only once, from sink itself, and is not reached again by the emission
    // of 1 already in progress.
    EXPECT_EQ(log, (std::vector<std::string>{"outer 0", "outer 1", "inner 1", "outer 2", "inner 2"}));
}

TEST(PublishedTest, NestedAssignmentLeavesEverySubscriberWithTheStoredValue) {
    Published<int> p(0);
    std::optional<int> lastA, lastB;
    auto a = p.sink([&](int v) {
        lastA = v;
        if (v == 1) p = 10;  // clamping-style correction from inside a callback
    });
    auto b = p.sink([&](int v) { lastB = v; });
    p = 1;
    EXPECT_EQ(p.value(), 10);
    EXPECT_EQ(lastA, 10);
    // Only the final values are checked: whatever b saw during the nested assignment, both
    // subscribers end with the stored 10.
    EXPECT_EQ(lastB, 10);
}

TEST(PublishedTest, SubscriptionMayOutliveThePublished) {
    std::vector<int> got;
    Cancellable c;
    std::optional<Publisher<int>> publisher;
    {
        Published<int> p(5);
        // The Publisher copy outlives p, which is destroyed at the end of this block.
        publisher = p.publisher();
        c = p.sink([&](int v) { got.push_back(v); });
    }
    EXPECT_EQ(got, (std::vector<int>{5}));
    // Subscribing to a publisher whose source is gone delivers nothing.
    auto late = publisher->sink([&](int v) { got.push_back(v); });
    EXPECT_EQ(got, (std::vector<int>{5}));
    // cancel runs on c after its Published has been destroyed and must complete without error.
    c.cancel();
}

TEST(PublishedTest, OwnerDestroyedInsideItsOwnEmission) {
    struct Store {
        Published<int> level{0};
    };
    auto store = std::make_unique<Store>();
    std::vector<int> got;
    std::vector<Cancellable> subs;
    subs.push_back(store->level.sink([&](int v) {
        // Resetting store destroys the Published that is emitting 1 at this moment.
        if (v == 1) store.reset();
    }));
    subs.push_back(store->level.sink([&](int v) { got.push_back(v); }));
    store->level = 1;
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(got, (std::vector<int>{0, 1}));  // the emission in flight completes
    // The Cancellables are released only after their source is gone.
    subs.clear();
}

TEST(PassthroughSubjectTest, EmitsOnlyWhatIsSentAfterSubscribing) {
    PassthroughSubject<std::string> subject;
    // Sent with no subscriber, so it is lost, because a subject keeps no current value to replay.
    subject.send("before");
    std::vector<std::string> got;
    auto c = subject.sink([&](const std::string& s) { got.push_back(s); });
    EXPECT_TRUE(got.empty());
    subject.send("a");
    subject.send("a");
    c.cancel();
    subject.send("after");
    // The duplicate "a" is delivered twice, and nothing arrives after cancel.
    EXPECT_EQ(got, (std::vector<std::string>{"a", "a"}));
}

TEST(PassthroughSubjectTest, VoidSignalReachesEverySubscriber) {
    PassthroughSubject<Void> changed;
    int first = 0, second = 0;
    // A Void subject accepts a callback with no parameters, while the publisher path takes const
    // Void&.
    auto a = changed.sink([&] { ++first; });
    auto b = changed.publisher().sink([&](const Void&) { ++second; });
    changed.send();
    changed.send();
    a.cancel();
    changed.send();
    EXPECT_EQ(first, 2);
    // first stopped after its cancel, while second heard all three sends.
    EXPECT_EQ(second, 3);
}

TEST(CancellableBagTest, CancelAllStopsEverySubscriptionAlsoFromInsideOne) {
    Published<int> p(0);
    PassthroughSubject<int> s;
    CancellableBag bag;
    std::vector<std::string> log;
    bag.insert(p.sink([&](int v) {
        log.push_back("p " + std::to_string(v));
        // cancelAll runs while the bag's own subscription is emitting; it also cancels the subject
        // subscription and empties the bag.
        if (v == 1) bag.cancelAll();
    }));
    bag.insert(s.sink([&](int v) { log.push_back("s " + std::to_string(v)); }));
    EXPECT_EQ(bag.size(), 2u);
    s.send(7);
    p = 1;
    EXPECT_TRUE(bag.empty());
    p = 2;
    s.send(8);
    // After cancelAll, neither p = 2 nor s.send(8) reaches any callback.
    EXPECT_EQ(log, (std::vector<std::string>{"p 0", "s 7", "p 1"}));
}

}  // namespace
}  // namespace tembrel
