#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/prefs/Preferences.h"
#include "support/ForkedChild.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

constexpr int kKeys = 8;
constexpr int kChanges = 300;

std::string key(char process, int k) { return std::string("Hammer.") + process + "." + std::to_string(k); }

// One process's run: waits at the gate, then changes its own keys kChanges
// times, one write per change or one per few changes, and flushes at the end.
std::string hammer(const std::filesystem::path& folder, int gate[2], char process, bool onTheRunLoop) {
    ::close(gate[1]);
    char c;
    while (::read(gate[0], &c, 1) > 0) {
    }
    VirtualClock clock;
    RunLoop loop(clock);
    auto prefs = onTheRunLoop ? std::make_unique<Preferences>(folder, loop) : std::make_unique<Preferences>(folder);
    for (int i = 0; i < kChanges; ++i) {
        prefs->setInteger(key(process, i % kKeys), i);
        if (i % 3 == 0) prefs->remove(key(process, kKeys));  // a key it never sets
        if (i % 3 == 2) loop.runUntilIdle();
    }
    return prefs->flush() ? "" : "flush failed";
}

TEST(PreferencesProcesses, TwoProcessesHammeringOneFolderKeepEveryLastValue) {
    test::TemporaryDirectory dir;
    struct Case {
        const char* name;
        bool aOnTheRunLoop;
        bool bOnTheRunLoop;
    };
    const Case cases[] = {
        {"both write every change", false, false},
        {"one writes once per turn", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = dir.path() / c.name;
        {
            // Someone else's key, there before both start.
            Preferences before(folder);
            before.setText("Other.key", "kept");
        }
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        test::ForkedChild a([&] { return hammer(folder, gate, 'A', c.aOnTheRunLoop); });
        test::ForkedChild b([&] { return hammer(folder, gate, 'B', c.bOnTheRunLoop); });
        ::close(gate[0]);
        ::close(gate[1]);  // both start now
        EXPECT_EQ(a.wait(), "");
        EXPECT_EQ(b.wait(), "");

        const Preferences result(folder);
        for (char process : {'A', 'B'}) {
            for (int k = 0; k < kKeys; ++k) {
                const int last = (kChanges - 1) - ((kChanges - 1 - k) % kKeys);
                EXPECT_EQ(result.integerValue(key(process, k)), last) << key(process, k);
            }
        }
        EXPECT_EQ(result.textValue("Other.key"), "kept");
    }
}

}  // namespace
}  // namespace tembrel
