/*
 * Two Preferences domains on one folder share one preferences.json: a write takes in what the file
 * holds now, so each domain keeps the other's keys and any hand edit, and changes only its own.
 * The fixture opens a domain that writes at once, or one tied to the virtual-time loop that writes
 * on a later turn. Each case clears the folder first, so no case sees a file left by the one
 * before. The cases cover merging, batching of one turn's changes, retries of a failed write, a
 * half-rewritten file at the start, and outside changes told key by key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "support/FileSizeLimit.h"
#include "support/SlowWriter.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

using test::readText;
using test::writeText;

// Two domains on one folder stand for two processes (or one process and an
// older domain of its own): each keeps its own memory and writes its own way.
class PreferencesSharing : public ::testing::Test {
protected:
    // atOnce opens a domain with no loop; nextTurn hands it vt_.loop, so its writes wait until
    // virtual time runs the loop.
    enum class Writes { atOnce, nextTurn };

    std::unique_ptr<Preferences> open(Writes writes) {
        if (writes == Writes::atOnce) return std::make_unique<Preferences>(dir_.path());
        return std::make_unique<Preferences>(dir_.path(), vt_.loop);
    }
    fs::path file() const { return dir_.path() / "preferences.json"; }
    // A fresh domain reads the folder anew, so it shows what is on disk, not any open domain's
    // memory.
    Preferences reopened() const { return Preferences(dir_.path()); }

    test::TemporaryDirectory dir_;
    test::VirtualTime vt_;
};

TEST_F(PreferencesSharing, TwoDomainsChangingDifferentKeysKeepBoth) {
    struct Case {
        const char* name;
        Writes first;
        Writes second;
    };
    const Case cases[] = {
        {"both write at once", Writes::atOnce, Writes::atOnce},
        {"both write on the next turn", Writes::nextTurn, Writes::nextTurn},
        {"one of each", Writes::atOnce, Writes::nextTurn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the previous case's file and domains' writes would be merged into this one.
        fs::remove_all(dir_.path());
        auto a = open(c.first);
        auto b = open(c.second);
        for (int i = 0; i < 12; ++i) {
            a->setInteger("A." + std::to_string(i % 4), i);
            b->setInteger("B." + std::to_string(i % 4), 100 + i);
            // Removing a key that b never set is a change too; a does not set A.0 again.
            if (i == 9) b->remove("A.0");
            vt_.advance(1.5);  // each domain writes once per step
        }
        a->flush();
        b->flush();
        const Preferences result = reopened();
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            // B.k is last set at the largest i below 12 with i % 4 == k, which is 8 + k, so its
            // value is 100 + 8 + k; A.k likewise ends at 8 + k.
            EXPECT_EQ(result.integerValue("B." + std::to_string(k)), 108 + k);
            if (k != 0) {
                EXPECT_EQ(result.integerValue("A." + std::to_string(k)), 8 + k);
            }
        }
        // a last set A.0 at i == 8, before b removed it at i == 9, so a has no newer change of its
        // own to put it back.
        EXPECT_FALSE(result.contains("A.0"));
        EXPECT_FALSE(a->contains("A.0")) << "a took the removal in when it next wrote";
        // Each took in the other's keys when it last wrote.
        EXPECT_EQ(b->integerValue("A.3"), a->integerValue("A.3"));
    }
}

TEST_F(PreferencesSharing, AKeyWrittenByHandSurvivesTheNextWriteAndIsTakenIn) {
    for (Writes writes : {Writes::atOnce, Writes::nextTurn}) {
        SCOPED_TRACE(writes == Writes::atOnce ? "at once" : "next turn");
        fs::remove_all(dir_.path());
        auto prefs = open(writes);
        prefs->setBool("Tembrel.autoDuck", true);
        prefs->setText("Tembrel.displayMode", "menuBar");
        prefs->flush();

        // The user edits the file while the program runs: one key added, one changed.
        writeText(file(), R"({"Tembrel.autoDuck": true, "Tembrel.displayMode": "window", "Hand.written": 7})");
        // This change makes a write that first reads the hand-edited file; displayMode was not
        // changed here since the flush, so "window" wins and Hand.written is kept.
        prefs->setInteger("Tembrel.openCount", 2);
        vt_.runUntilIdle();

        const Preferences result = reopened();
        EXPECT_EQ(result.integerValue("Hand.written"), 7);
        EXPECT_EQ(result.textValue("Tembrel.displayMode"), "window");
        EXPECT_EQ(result.integerValue("Tembrel.openCount"), 2);
        EXPECT_EQ(prefs->integerValue("Hand.written"), 7);
        EXPECT_EQ(prefs->textValue("Tembrel.displayMode"), "window");
    }
}

TEST_F(PreferencesSharing, ChangesOfOneTurnAreWrittenTogetherOnTheNextTurn) {
    auto prefs = open(Writes::nextTurn);
    prefs->setBool("Tembrel.autoDuck", true);
    prefs->flush();
    const std::string before = readText(file());
    // 51 changes of one key in one turn, the last being 50 / 50 = 1.0, plus a removal: one write
    // carries them all.
    for (int i = 0; i <= 50; ++i) prefs->setFloat("Tembrel.masterGain", static_cast<float>(i) / 50.0f);
    prefs->remove("Tembrel.autoDuck");
    EXPECT_EQ(readText(file()), before) << "nothing is written while the turn runs";
    EXPECT_EQ(prefs->floatForKey("Tembrel.masterGain"), 1.0f) << "memory changes at once";
    vt_.runUntilIdle();
    const Preferences result = reopened();
    EXPECT_EQ(result.floatForKey("Tembrel.masterGain"), 1.0f);
    EXPECT_FALSE(result.contains("Tembrel.autoDuck"));
}

TEST_F(PreferencesSharing, ASliderDragMakesAFewWritesNotOnePerMove) {
    auto prefs = open(Writes::nextTurn);
    int writes = 0;
    std::string last;
    // A write is counted whenever the file's text differs from the previous frame's.
    for (int i = 1; i <= 60; ++i) {  // one second of moves, one per frame
        prefs->setFloat("Tembrel.masterGain", static_cast<float>(i) / 60.0f);
        vt_.advance(1.0 / 60.0);
        const std::string now = readText(file());
        if (now != last) ++writes;
        last = now;
        if (i == 1) {
            EXPECT_EQ(writes, 1) << "the first move is written on the next turn";
        }
    }
    // At most 3 writes in 60 frames means writes after the first are spaced out; the exact spacing
    // is not asserted.
    EXPECT_LE(writes, 3);
    // Two more seconds with no change let the pending write of the last value land.
    vt_.advance(2.0);
    EXPECT_EQ(reopened().floatForKey("Tembrel.masterGain"), 1.0f) << "the last move follows without another change";
}

TEST_F(PreferencesSharing, AFailedWriteIsNotLostWhenNoChangeFollows) {
    // Each way the failed change must still reach the disk with no further change made.
    enum class Then { waitForTheRetry, destroyTheDomain, flush };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"retried later by itself", Then::waitForTheRetry},
        {"written when the domain goes", Then::destroyTheDomain},
        {"written by flush at termination", Then::flush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_.path());
        auto prefs = open(Writes::nextTurn);
        prefs->setBool("Tembrel.autoDuck", true);
        {
            // While the limit is in scope the turn's write fails, and the sink captures its log
            // line.
            const test::FileSizeLimit limit(8);
            CapturingLogSink log;
            vt_.runUntilIdle();
            EXPECT_EQ(log.lines().size(), 1u) << "the failure is logged";
        }
        // The failed write leaves no file behind at all.
        EXPECT_FALSE(fs::exists(file()));
        // None of these makes a change, so only the retry, the destructor or flush can write the
        // pending value.
        switch (c.then) {
            case Then::waitForTheRetry: vt_.advance(2.0); break;
            case Then::destroyTheDomain: prefs.reset(); break;
            case Then::flush: EXPECT_TRUE(prefs->flush()); break;
        }
        EXPECT_EQ(reopened().boolValue("Tembrel.autoDuck"), true);
    }
}

// Another program rewriting the file in place (truncate, then write) can be
// caught halfway; what does not parse is looked at again before it is set aside.
TEST_F(PreferencesSharing, AFileCaughtHalfRewrittenIsReadAgainBeforeItIsSetAside) {
    const std::string whole = R"({"Tembrel.autoDuck": true, "Tembrel.openCount": 3})";
    // The first half of the JSON does not parse, as a rewrite caught after truncation would look.
    const std::string half = whole.substr(0, whole.size() / 2);
    struct Case {
        const char* name;
        std::optional<std::string> afterAPause;  // what another program writes 50 ms into the start
        bool setAside;
    };
    const Case cases[] = {
        {"the rewrite finishes", whole, false},
        {"it stays broken", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        writeText(file(), half);
        // Counts files whose names contain ".corrupt-", the copies a broken document is set aside
        // as.
        const auto copies = [&] {
            int n = 0;
            for (const auto& entry : fs::directory_iterator(dir_.path()))
                n += entry.path().filename().string().find(".corrupt-") != std::string::npos;
            return n;
        };
        CapturingLogSink log;
        // The other program finishes its rewrite 50 ms in, while the start is looking again; in
        // the broken case it writes nothing.
        std::thread writer([&] {
            if (!c.afterAPause) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            writeText(file(), *c.afterAPause);
        });
        auto prefs = open(Writes::nextTurn);
        // Joined before checking, so the rewrite has either landed or never will.
        writer.join();
        EXPECT_EQ(copies(), c.setAside ? 1 : 0);
        EXPECT_EQ(log.lines().size(), c.setAside ? 1u : 0u);
        if (!c.setAside) {
            EXPECT_EQ(prefs->integerValue("Tembrel.openCount"), 3) << "the start takes the whole document";
            EXPECT_EQ(readText(file()), whole) << "left as the other program wrote it";
        }
        prefs->setBool("Tembrel.autoDuck", false);
        vt_.advance(1.5);
        EXPECT_EQ(reopened().boolValue("Tembrel.autoDuck"), false);
        // A set-aside document's values are not taken in, so openCount is gone after the new
        // write.
        EXPECT_EQ(reopened().integerValue("Tembrel.openCount"), c.setAside ? std::nullopt : std::optional<std::int64_t>(3));
    }
}

TEST_F(PreferencesSharing, ValuesThatComeFromOutsideAreToldKeyByKeyAndKeysChangedHereStay) {
    const std::string stored =
        R"({"Tembrel.setupComplete": true, "Tembrel.masterGain": 0.4, "Tembrel.displayMode": "menuBar"})";
    struct Case {
        const char* name;
        bool lateStart;  // the start finds the document still being written past its looks
    };
    for (const Case c : {Case{"a later re-read of the start", true}, Case{"a write after a hand edit", false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        // In the late case the document is still being written and is finished only after the
        // start and the change made here.
        std::optional<test::SlowWriter> writer;
        if (c.lateStart)
            writer.emplace(file(), stored);
        else
            writeText(file(), R"({"Tembrel.displayMode": "window", "Tembrel.autoDuck": true})");
        auto prefs = open(Writes::nextTurn);
        std::vector<std::set<std::string>> told;
        // Each batch of keys reported as changed from outside is collected in told.
        const Cancellable listening = prefs->outsideChanges().sink([&](const std::set<std::string>& keys) {
            // Told after memory took the values in.
            EXPECT_EQ(prefs->realValue("Tembrel.masterGain"), 0.4);
            told.push_back(keys);
        });
        int reloads = 0;
        // Other.key never changes, so the one expected call comes from setupComplete alone.
        const Cancellable reloading = prefs->whenChangedOutside({"Tembrel.setupComplete", "Other.key"}, [&] { ++reloads; });
        if (c.lateStart) {
            EXPECT_FALSE(prefs->contains("Tembrel.setupComplete")) << "the start ended on the half document";
        } else {
            // The start completes on the first file, then a hand edit replaces it.
            vt_.runUntilIdle();
            writeText(file(), stored);
        }
        // Changed here while the other program writes: this value stays.
        prefs->setText("Tembrel.displayMode", "window");
        if (writer) writer->finish();
        vt_.advance(1.5);

        ASSERT_EQ(told.size(), 1u);
        // In the hand-edit case autoDuck is told too, because the stored document drops it;
        // displayMode is never told since it was changed here.
        const std::set<std::string> fromOutside = c.lateStart
            ? std::set<std::string>{"Tembrel.setupComplete", "Tembrel.masterGain"}
            : std::set<std::string>{"Tembrel.setupComplete", "Tembrel.masterGain", "Tembrel.autoDuck"};
        EXPECT_EQ(told[0], fromOutside);
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(prefs->boolValue("Tembrel.setupComplete"), true);
        EXPECT_EQ(prefs->textValue("Tembrel.displayMode"), "window");
        const Preferences onDisk = reopened();
        EXPECT_EQ(onDisk.textValue("Tembrel.displayMode"), "window") << "the change made here is written";
        // masterGain came only from the outside document, and the domain's write keeps it.
        EXPECT_EQ(onDisk.realValue("Tembrel.masterGain"), 0.4);
        // Nothing more comes while nobody else writes.
        prefs->setBool("Tembrel.autoDuck", false);
        // The domain's own write is not reported back as an outside change.
        vt_.advance(1.5);
        EXPECT_EQ(told.size(), 1u);
    }
}

}  // namespace
}  // namespace tembrel
