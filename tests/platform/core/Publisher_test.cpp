/*
 * Tests the Publisher operators removeDuplicates, dropFirst, map, debounce and delay against
 * virtual time. The synchronous operators are checked case by case on a Published that starts at
 * 1, and the timed ones by recording the virtual time of each delivery. Each subscription keeps
 * its own operator state, and cancelling or destroying a subscription drops any value still
 * waiting on a timer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/PassthroughSubject.h"
#include "platform/core/Published.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

struct PublisherTest : ::testing::Test {
    test::VirtualTime vt;
    // (time in seconds, value) of every delivery
    std::vector<std::pair<double, int>> got;

    // Stamps each delivered value with vt.now(), which during a timer callback equals that timer's
    // deadline.
    Cancellable record(const Publisher<int>& publisher) {
        return publisher.sink([this](int v) { got.emplace_back(vt.now(), v); });
    }
    std::vector<int> values() const {
        std::vector<int> out;
        for (const auto& g : got) out.push_back(g.second);
        return out;
    }
};

TEST_F(PublisherTest, SynchronousOperators) {
    struct Case {
        const char* name;
        std::function<Publisher<int>(const Publisher<int>&)> build;
        std::vector<int> assigned;  // after the initial 1
        std::vector<int> expected;
    };
    // Traces with the initial 1 included: removeDuplicates turns 1,1,2,2,1,3,3 into 1,2,1,3;
    // dropFirst(3) on 1,2,3,4,5 leaves 4,5; map then removeDuplicates maps 1,5,12,19,25,3 to
    // 0,0,1,1,2,0 and keeps 0,1,2,0; removeDuplicates then dropFirst reduces 1,1,1,2,2,3 to 1,2,3
    // and drops the 1.
    const std::vector<Case> cases = {
        {"removeDuplicates", [](const auto& p) { return p.removeDuplicates(); }, {1, 2, 2, 1, 3, 3},
         {1, 2, 1, 3}},
        {"dropFirst skips the current value", [](const auto& p) { return p.dropFirst(); }, {1, 2},
         {1, 2}},
        {"dropFirst(3)", [](const auto& p) { return p.dropFirst(3); }, {2, 3, 4, 5}, {4, 5}},
        {"dropFirst(0)", [](const auto& p) { return p.dropFirst(0); }, {2}, {1, 2}},
        {"map", [](const auto& p) { return p.map([](int v) { return v * 10; }); }, {2, 2}, {10, 20, 20}},
        {"map then removeDuplicates",
         [](const auto& p) { return p.map([](int v) { return v / 10; }).removeDuplicates(); },
         {5, 12, 19, 25, 3}, {0, 1, 2, 0}},
        {"removeDuplicates then dropFirst", [](const auto& p) { return p.removeDuplicates().dropFirst(); },
         {1, 1, 2, 2, 3}, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        got.clear();
        // A fresh Published for each case keeps one case's values out of the next.
        Published<int> p(1);
        auto sub = record(c.build(p.publisher()));
        for (int v : c.assigned) p = v;
        EXPECT_EQ(values(), c.expected);
    }
}

TEST_F(PublisherTest, OperatorStateIsPerSubscription) {
    Published<int> p(1);
    auto deduped = p.publisher().removeDuplicates().dropFirst();
    std::vector<int> first, second;
    auto a = deduped.sink([&](int v) { first.push_back(v); });
    p = 2;
    auto b = deduped.sink([&](int v) { second.push_back(v); });  // its own first value (2) is dropped
    p = 2;
    p = 3;
    // a sees 1,2,2,3, deduplicated to 1,2,3, minus its first value; b starts at the current 2, so
    // 2,2,3 becomes 2,3, and dropping its own first value leaves 3.
    EXPECT_EQ(first, (std::vector<int>{2, 3}));
    EXPECT_EQ(second, (std::vector<int>{3}));
}

TEST_F(PublisherTest, MapChangesType) {
    Published<std::vector<std::string>> devices({"a", "b"});
    std::vector<std::size_t> counts;
    auto c = devices.publisher()
                 .map([](const std::vector<std::string>& list) { return list.size(); })
                 .sink([&](std::size_t n) { counts.push_back(n); });
    devices = {"a", "b", "c"};
    // map returns a different type here, turning each vector into its size.
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 3}));
}

TEST_F(PublisherTest, DebounceRestartsOnEachValueAndDeliversTheLastOnTheTrailingEdge) {
    Published<int> p(0);
    // Timeline: 0 at t=0, 1 at 0.1, 2 at 0.4; each value restarts the 0.4 s wait, so only 2
    // arrives, at 0.8.
    auto sub = record(p.publisher().debounce(seconds(0.4)));
    EXPECT_TRUE(got.empty());  // even the current value waits
    vt.advance(0.1);
    p = 1;
    vt.advance(0.3);
    p = 2;
    vt.advance(0.39);
    EXPECT_TRUE(got.empty());
    vt.advance(0.01);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].first, 0.8);
    EXPECT_EQ(got[0].second, 2);

    p = 3;
    // The wait restarted at 0.8 for 3, so 3 arrives at 1.2 even though the clock jumps to 5.8.
    vt.advance(5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[1].first, 1.2);
    EXPECT_EQ(got[1].second, 3);
}

TEST_F(PublisherTest, DebounceOfVoidSignal) {
    PassthroughSubject<Void> changed;
    std::vector<double> at;
    auto sub = changed.publisher().debounce(milliseconds(400)).sink([&] { at.push_back(vt.now()); });
    changed.send();
    vt.advance(0.2);
    changed.send();
    vt.advance(1);
    changed.send();
    vt.advance(1);
    ASSERT_EQ(at.size(), 2u);
    // The sends at 0 and 0.2 merge into one delivery at 0.6, and the send at 1.2 arrives at 1.6.
    EXPECT_DOUBLE_EQ(at[0], 0.6);
    EXPECT_DOUBLE_EQ(at[1], 1.6);
}

TEST_F(PublisherTest, DelayDeliversEveryValueEachAfterTheDelay) {
    PassthroughSubject<int> wake;
    auto sub = record(wake.publisher().delay(seconds(2)));
    wake.send(1);
    vt.advance(0.5);
    wake.send(2);
    wake.send(3);
    vt.advance(1.49);
    EXPECT_TRUE(got.empty());
    vt.advance(5);
    ASSERT_EQ(got.size(), 3u);
    // Delay keeps every value and their order, each on its own 2 s timer: 1 sent at 0 arrives at
    // 2.0, and 2 and 3 sent at 0.5 both arrive at 2.5.
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(got[0].first, 2.0);
    EXPECT_DOUBLE_EQ(got[1].first, 2.5);
    EXPECT_DOUBLE_EQ(got[2].first, 2.5);
}

TEST_F(PublisherTest, DelayUsesTheGivenRunLoop) {
    VirtualClock otherClock;
    RunLoop other(otherClock);
    PassthroughSubject<int> s;
    auto sub = record(s.publisher().delay(seconds(1), other));
    s.send(4);
    // The timer lives on other, so advancing the fixture's loop delivers nothing.
    vt.advance(5);
    EXPECT_TRUE(got.empty());
    other.advance(seconds(1));
    EXPECT_EQ(values(), (std::vector<int>{4}));
}

TEST_F(PublisherTest, CancelledSubscriptionGetsNoPendingValue) {
    struct Case {
        const char* name;
        std::function<Publisher<int>(const Publisher<int>&)> build;
    };
    const Case cases[] = {
        {"debounce", [](const auto& p) { return p.debounce(seconds(0.4)); }},
        {"delay", [](const auto& p) { return p.delay(seconds(0.4)); }},
        {"dropFirst then debounce", [](const auto& p) { return p.dropFirst().debounce(seconds(0.4)); }},
        {"delay then map", [](const auto& p) { return p.delay(seconds(0.4)).map([](int v) { return v + 1; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        got.clear();
        Published<int> p(0);
        // Each case makes two subscriptions: one cancelled explicitly and one destroyed at the end
        // of the block, both while a value waits on a timer.
        auto cancelled = record(c.build(p.publisher()));
        {
            auto destroyed = record(c.build(p.publisher()));
            p = 1;
            vt.advance(0.1);
        }
        cancelled.cancel();
        vt.advance(2);
        // For delay both 0 and 1 are waiting; for debounce only 1 is, since it replaced 0; with
        // dropFirst the 0 never reaches the timer at all.
        EXPECT_TRUE(got.empty());
    }
}

TEST_F(PublisherTest, CancelledFromAnotherCallbackBeforeThePendingValueFires) {
    PassthroughSubject<int> s;
    Cancellable delayed = record(s.publisher().delay(seconds(1)));
    // stopper's 0.5 s delay fires before the 1 s delay and cancels delayed while its value is
    // still waiting.
    auto stopper = s.publisher().delay(seconds(0.5)).sink([&](int) { delayed.cancel(); });
    s.send(1);
    vt.advance(3);
    EXPECT_TRUE(got.empty());
}

TEST_F(PublisherTest, DebouncedCallbackMayCancelItself) {
    Published<int> p(0);
    Cancellable sub;
    int calls = 0;
    sub = p.publisher().debounce(seconds(0.1)).sink([&](int) {
        ++calls;
        sub.cancel();
    });
    vt.advance(1);
    p = 1;
    vt.advance(1);
    // The initial 0 fires at 0.1 and the callback cancels itself, so the 1 assigned at 1.0 is
    // never delivered.
    EXPECT_EQ(calls, 1);
}

TEST_F(PublisherTest, DeviceListPipeline) {
    // The set of device UIDs, duplicates removed, first value skipped, debounced.
    Published<std::vector<std::string>> uids({"a"});
    int rebuilds = 0;
    auto sub = uids.publisher().removeDuplicates().dropFirst().debounce(milliseconds(600)).sink(
        [&](const std::vector<std::string>&) { ++rebuilds; });
    // This equals the dropped initial value, so removeDuplicates filters it and debounce never
    // starts.
    uids = {"a"};
    vt.advance(1);
    EXPECT_EQ(rebuilds, 0);
    uids = {"a", "b"};
    vt.advance(0.3);
    uids = {"a", "b", "c"};
    vt.advance(0.3);
    // The repeat is filtered before debounce, so it does not restart the wait begun for the change
    // at 1.3, and delivery comes at 1.9.
    uids = {"a", "b", "c"};
    vt.advance(0.3);
    EXPECT_EQ(rebuilds, 1);  // 0.6 s after the last change
    vt.advance(5);
    EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace tembrel
