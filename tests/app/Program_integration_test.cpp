/*
 * Starts the real program in a throwaway home with a private runtime folder and a bare PATH, then
 * checks its log. Under an X server it runs the demo and exits 0 on SIGTERM. With no display it
 * runs off screen and exits 0 on each of three signals. A second start hands over to the first and
 * ends. Help and an unknown option give their own exit codes. The two signal tests also expect the
 * teardown line to report no tap left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;

// A private home: configuration, runtime folder; no display and no session bus.
struct ProgramTest : ::testing::Test {
    ProgramTest() {
        // The runtime folder is created before the environment points at it, with owner-only
        // permissions (0700).
        fs::create_directory(tmp.path() / "runtime");
        ::chmod((tmp.path() / "runtime").c_str(), 0700);
        // Only these variables reach the program, so DISPLAY and any session bus address are
        // absent unless a test adds them; the default run therefore has no display.
        environment = {{"HOME", tmp.path().string()},
                       {"XDG_CONFIG_HOME", (tmp.path() / "config").string()},
                       {"XDG_RUNTIME_DIR", (tmp.path() / "runtime").string()},
                       {"PATH", "/usr/bin:/bin"}};
    }
    test::TemporaryDirectory tmp;
    std::map<std::string, std::string> environment;
};

TEST_F(ProgramTest, UnderXRunsTheDemoAndEndsCleanlyOnSigterm) {
    test::XvfbServer xvfb;
    environment["DISPLAY"] = xvfb.display();
    ProgramRun run({"--demo"}, environment);
    // waitForLine consumes lines in order, so "started" must appear after "demo mode" in the log.
    ASSERT_TRUE(run.waitForLine("Tembrel: demo mode")) << run.all();
    ASSERT_TRUE(run.waitForLine("Tembrel: started")) << run.all();
    run.signal(SIGTERM);
    // wait drains the output to its end before reading the exit status, so the later waitForLine
    // and all() calls see the whole log.
    EXPECT_EQ(run.wait(), 0) << run.all();
    EXPECT_TRUE(run.waitForLine("3 taps torn down, 0 left")) << run.all();
    EXPECT_EQ(run.all().find("no display found"), std::string::npos);
    // On X the shortcuts are grabbed, so none is refused.
    EXPECT_EQ(run.all().find("couldn't register shortcut"), std::string::npos) << run.all();
}

TEST_F(ProgramTest, WithoutAnyDisplayItRunsOffScreenAndEndsOnEachSignal) {
    // A fresh program runs for each signal, and SCOPED_TRACE puts the signal number into any
    // failure.
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        ProgramRun run({}, environment);
        ASSERT_TRUE(run.waitForLine("Tembrel: no display found")) << run.all();
        ASSERT_TRUE(run.waitForLine("Tembrel: found no PipeWire daemon")) << run.all();
        ASSERT_TRUE(run.waitForLine("Tembrel: started")) << run.all();
        run.signal(number);
        EXPECT_EQ(run.wait(), 0) << run.all();
        EXPECT_TRUE(run.waitForLine("3 taps torn down, 0 left")) << run.all();
        // Off screen no key can be grabbed: one line says so, none blames another program.
        EXPECT_NE(run.all().find("Tembrel: global keyboard shortcuts are unavailable"), std::string::npos)
            << run.all();
        EXPECT_EQ(run.all().find("couldn't register shortcut"), std::string::npos) << run.all();
    }
}

TEST_F(ProgramTest, ASecondStartReachesTheFirstAndEnds) {
    ProgramRun first({"--demo"}, environment);
    ASSERT_TRUE(first.waitForLine("Tembrel: started")) << first.all();

    ProgramRun second({"--demo"}, environment);
    // The second run ends on its own with status 0 and never reaches "started".
    EXPECT_EQ(second.wait(), 0) << second.all();
    EXPECT_TRUE(second.waitForLine("Tembrel: already running")) << second.all();
    EXPECT_EQ(second.all().find("Tembrel: started"), std::string::npos);
    EXPECT_TRUE(first.waitForLine("Tembrel: a second start asked for this one")) << first.all();

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.all();
    // The socket went with the first; a new start is a first start again.
    ProgramRun third({}, environment);
    EXPECT_TRUE(third.waitForLine("Tembrel: started")) << third.all();
    third.signal(SIGTERM);
    EXPECT_EQ(third.wait(), 0) << third.all();
}

TEST_F(ProgramTest, HelpAndUnknownOptions) {
    ProgramRun help({"--help"}, environment);
    EXPECT_EQ(help.wait(), 0);
    EXPECT_TRUE(help.waitForLine("Usage: tembrel")) << help.all();
    EXPECT_TRUE(help.waitForLine("--demo")) << help.all();

    ProgramRun wrong({"--volume=11"}, environment);
    // An unknown option ends with status 2, and the message repeats the option in full, value
    // included.
    EXPECT_EQ(wrong.wait(), 2);
    EXPECT_TRUE(wrong.waitForLine("unknown option: --volume=11")) << wrong.all();
}

}  // namespace
}  // namespace tembrel
