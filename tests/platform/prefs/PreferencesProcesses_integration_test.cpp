#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/PreferencesDocument.h"
#include "support/ForkedChild.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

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

TEST(PreferencesProcesses, ALockHeldByAnotherProcessStallsNeitherTheStartNorTheChange) {
    using std::chrono::steady_clock;
    test::TemporaryDirectory dir;
    const std::filesystem::path folder = dir.path() / "tembrel";
    const std::filesystem::path file = folder / "preferences.json";
    {
        Preferences before(folder);
        before.setBool("Tembrel.autoDuck", true);
    }
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // Another process (stopped, say) that holds the lock for 30 s unless let go sooner.
    test::ForkedChild holder([&]() -> std::string {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open((folder / "preferences.json.lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return "could not take the lock";
        if (::write(ready[1], "r", 1) != 1) return "could not say so";
        pollfd released{release[0], POLLIN, 0};
        ::poll(&released, 1, 30'000);
        return "";
    });
    ::close(ready[1]);
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);

    SteadyClock clock;
    RunLoop loop(clock);
    CapturingLogSink log;
    const auto start = steady_clock::now();
    Preferences prefs(folder, loop);
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(prefs.boolValue("Tembrel.autoDuck"), true) << "what is there is read while it is locked";

    prefs.setInteger("Tembrel.openCount", 7);
    const auto turn = steady_clock::now();
    loop.runUntilIdle();  // the write's turn
    EXPECT_LT(steady_clock::now() - turn, std::chrono::seconds(3));
    EXPECT_EQ(prefs.integerValue("Tembrel.openCount"), 7);
    EXPECT_EQ(test::readText(file).find("Tembrel.openCount"), std::string::npos);

    ASSERT_EQ(::write(release[1], "x", 1), 1);
    ::close(release[1]);
    EXPECT_EQ(holder.wait(), "");
    // The write is tried again on the loop's own schedule once the lock is free.
    const auto deadline = steady_clock::now() + std::chrono::seconds(30);
    while (test::readText(file).find("Tembrel.openCount") == std::string::npos && steady_clock::now() < deadline) {
        loop.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("locked by another process"), std::string::npos) << lines[0];
    const Preferences reread(folder);
    EXPECT_EQ(reread.integerValue("Tembrel.openCount"), 7);
    EXPECT_EQ(reread.boolValue("Tembrel.autoDuck"), true);
}

// Another process holding the preferences lock until let go.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& lockFile) {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe failed");
        child_ = std::make_unique<test::ForkedChild>([this, lockFile]() -> std::string {
            ::close(ready_[0]);
            ::close(release_[1]);
            const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return "could not take the lock";
            if (::write(ready_[1], "r", 1) != 1) return "could not say so";
            // Until told, or until this process ends and the pipe closes.
            pollfd released{release_[0], POLLIN, 0};
            ::poll(&released, 1, -1);
            return "";
        });
        ::close(ready_[1]);
        ::close(release_[0]);
        char c = 0;
        if (::read(ready_[0], &c, 1) != 1) throw std::runtime_error("the holder did not take the lock");
        ::close(ready_[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Returns once the holder has ended, so the lock is free.
    std::string release() {
        if (!child_) return "";
        ::close(release_[1]);
        const std::string problems = child_->wait();
        child_.reset();
        return problems;
    }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    std::unique_ptr<test::ForkedChild> child_;
};

TEST(PreferencesProcesses, TheMainThreadNeverWaitsForALockAnotherProcessHolds) {
    using std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;
    test::TemporaryDirectory dir;
    const std::filesystem::path folder = dir.path() / "tembrel";
    const std::filesystem::path file = folder / "preferences.json";
    {
        Preferences before(folder);
        before.setBool("Tembrel.autoDuck", true);
    }
    // Read as it is, without taking the lock.
    const auto written = [&](int n) {
        const auto values = readPreferencesDocument(test::readText(file)).values;
        const auto it = values.find("Tembrel.openCount");
        return it != values.end() && it->second == PreferenceValue(n);
    };

    SteadyClock clock;
    RunLoop loop(clock);
    CapturingLogSink log;
    steady_clock::duration longest{};
    // Each call the main thread makes; the real clock bounds how long it took.
    const auto timed = [&](const std::function<void()>& call) {
        const auto start = steady_clock::now();
        call();
        longest = std::max(longest, steady_clock::now() - start);
    };
    auto holder = std::make_unique<LockHolder>(folder / "preferences.json.lock");
    std::unique_ptr<Preferences> prefs;
    timed([&] { prefs = std::make_unique<Preferences>(folder, loop); });
    EXPECT_EQ(prefs->boolValue("Tembrel.autoDuck"), true) << "what is there is read while it is locked";
    for (int i = 1; i <= 100; ++i) {  // a second and a half of changes, as a drag makes them
        timed([&] { prefs->setInteger("Tembrel.openCount", i); });
        timed([&] { loop.runUntilIdle(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        timed([&] { loop.runUntilIdle(); });
    }
    // The program runs on without changes while the lock stays held, long
    // enough for a growing retry delay to have grown.
    const auto lastChange = steady_clock::now();
    while (steady_clock::now() - lastChange < std::chrono::seconds(6)) {
        timed([&] { loop.runUntilIdle(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Flushed now: the holder started below is a fork of this process.
    std::cout << "  longest main-thread call with the lock held: " << Ms(longest).count() << " ms" << std::endl;
    // Each call takes microseconds; a wait on the lock took 1.5 s. The bound leaves
    // room for a busy machine or a sanitizer build descheduling the thread.
    EXPECT_LT(longest, std::chrono::milliseconds(300));
    EXPECT_FALSE(written(100));

    ASSERT_EQ(holder->release(), "");
    const auto released = steady_clock::now();
    longest = {};
    while (!written(100) && steady_clock::now() - released < std::chrono::seconds(30)) {
        timed([&] { loop.runUntilIdle(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto landed = steady_clock::now() - released;
    std::cout << "  from the lock's release to the write: " << Ms(landed).count() << " ms (the write itself, "
              << "with its flushes to disk: " << Ms(longest).count() << " ms)" << std::endl;
    EXPECT_TRUE(written(100));
    EXPECT_LT(landed, std::chrono::seconds(1));

    // At exit the lock is held again: the changes it keeps from the file are counted, not promised.
    holder = std::make_unique<LockHolder>(folder / "preferences.json.lock");
    for (int i = 101; i <= 150; ++i) prefs->setInteger("Tembrel.openCount", i);
    log.clear();
    EXPECT_FALSE(prefs->flush());
    prefs.reset();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("50 changes (to 1 key) could not be written"), std::string::npos) << lines[0];
    ASSERT_EQ(holder->release(), "");
    EXPECT_TRUE(written(100));
}

}  // namespace
}  // namespace tembrel
