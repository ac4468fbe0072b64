// Starting while another program rewrites preferences.json in place: the start
// waits for the whole document, so the stored choices apply from the first moment;
// a document completed only after the start's looks applies once it is whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "engine/devices/MasterVolumeStore.h"
#include "support/SlowWriter.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"
#include "tests/app/DelegateRig.h"

namespace tembrel {
namespace {

using namespace std::chrono_literals;
using test::DelegateRig;

const std::string storedDocument = R"({"Tembrel.setupComplete": true, "Tembrel.masterGain": 0.4})";
const std::string firstHalf = storedDocument.substr(0, storedDocument.size() / 2);
const std::string secondHalf = storedDocument.substr(storedDocument.size() / 2);

// Writes as an editor or a sync tool does: the same file, truncated, then filled.
void writeInPlace(const std::filesystem::path& file, const std::string& bytes, bool truncate) {
    // Created again if a start set it aside (see the loop test).
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    if (truncate) {
        ASSERT_EQ(::ftruncate(fd, 0), 0);
    }
    const off_t at = truncate ? 0 : static_cast<off_t>(firstHalf.size());
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Whether the start applied what is stored: no setup, the stored master volume.
::testing::AssertionResult appliedTheStoredSettings(DelegateRig& rig) {
    const auto& entries = rig.journal->entries();
    const bool setupShown = std::find(entries.begin(), entries.end(), "setupWindow 1.show") != entries.end();
    const bool modeApplied = std::find(entries.begin(), entries.end(), "displayMode.apply window") != entries.end();
    const float gain = rig.delegate->masterVolumeStore()->gain().value();
    if (!setupShown && modeApplied && gain == 0.4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (setupShown ? "the setup was shown" : "no setup")
                                         << ", master volume " << gain;
}

struct StartBesideAWriter : ::testing::Test {
    StartBesideAWriter() { test::writeText(file, storedDocument); }
    test::TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "preferences.json";
};

TEST_F(StartBesideAWriter, ADocumentCompleted30msAfterTheFirstReadIsWhatTheStoresStartFrom) {
    writeInPlace(file, firstHalf, /*truncate=*/true);
    const int events = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, file.c_str(), IN_ACCESS), 0);
    // The writer completes the document 30 ms after the start first read it.
    std::thread writer([&] {
        pollfd p{events, POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1) return;
        std::this_thread::sleep_for(30ms);
        writeInPlace(file, secondHalf, /*truncate=*/false);
    });
    DelegateRig rig(folder.path());
    rig.launch();
    writer.join();
    ::close(events);
    EXPECT_TRUE(appliedTheStoredSettings(rig));
    EXPECT_EQ(test::readText(file), storedDocument) << "nothing set aside or written over it";
}

TEST_F(StartBesideAWriter, ADocumentCompletedAfterTheStartsLooksAppliesOnceItIsWhole) {
    const std::string whole = R"({"Tembrel.setupComplete": true, "Tembrel.masterGain": 0.4, )"
                              R"("Tembrel.displayMode": "menuBar", "Tembrel.autoDuck": true})";
    const auto startedAt = std::chrono::steady_clock::now();
    test::SlowWriter writer(file, whole);
    DelegateRig rig(folder.path());
    rig.launch();
    const auto& entries = rig.journal->entries();
    auto shown = [&](const std::string& entry) { return std::find(entries.begin(), entries.end(), entry) != entries.end(); };
    // Still half a document when the start's looks ended: it started on defaults.
    ASSERT_TRUE(shown("setupWindow 1.show"));
    ASSERT_EQ(rig.delegate->masterVolumeStore()->gain().value(), 1.0f);

    std::this_thread::sleep_until(startedAt + 600ms);
    writer.finish();
    rig.vt.advance(1.5);
    EXPECT_TRUE(shown("setupWindow 1.close")) << "the setup had been finished";
    EXPECT_TRUE(shown("displayMode.apply menuBar"));
    EXPECT_EQ(rig.delegate->displayMode().value(), AppDisplayMode::menuBar);
    EXPECT_EQ(rig.delegate->masterVolumeStore()->gain().value(), 0.4f);
    EXPECT_TRUE(rig.delegate->services().settings().autoDuckEnabled().value());
    EXPECT_EQ(test::readText(file), whole) << "nothing set aside or written over it";
}

TEST_F(StartBesideAWriter, EveryStartBesideAWriterRewritingInALoopAppliesTheStoredSettings) {
    std::atomic<bool> stop = false;
    // The longest round of the writer that ended during one start.
    std::atomic<std::chrono::steady_clock::rep> longestRound = 0;
    std::promise<void> writing;
    // Half the document for 30 ms, then the whole of it for 50 ms, again and again.
    std::thread writer([&] {
        writing.set_value();
        while (!stop) {
            const auto roundFrom = std::chrono::steady_clock::now();
            writeInPlace(file, firstHalf, /*truncate=*/true);
            std::this_thread::sleep_for(30ms);
            writeInPlace(file, secondHalf, /*truncate=*/false);
            std::this_thread::sleep_for(50ms);
            const auto round = (std::chrono::steady_clock::now() - roundFrom).count();
            auto longest = longestRound.load();
            while (round > longest && !longestRound.compare_exchange_weak(longest, round)) {
            }
        }
    });
    writing.get_future().wait();
    for (int start = 1; start <= 12; ++start) {
        // Each start at another point of the writer's 80 ms round.
        std::this_thread::sleep_for(37ms);
        longestRound = 0;
        DelegateRig rig(folder.path());
        rig.launch();
        // The round under way when the start ended is counted too.
        std::this_thread::sleep_for(100ms);
        // A writer held up (a loaded machine, a sanitizer) is not the one this test is about: its
        // rounds drift towards the start's pause between two looks, so that every look can land
        // in the same half document, which then reads as a file that stopped changing.
        if (std::chrono::steady_clock::duration(longestRound.load()) > 88ms) continue;
        EXPECT_TRUE(appliedTheStoredSettings(rig)) << "start " << start;
    }
    stop = true;
    writer.join();
}

}  // namespace
}  // namespace tembrel
