#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/ProgramRun.h"
#include "support/PipeWireDaemon.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

// The real program without --demo finds the user's PipeWire daemon (here a
// private one), runs on it, and ends cleanly on SIGTERM.
TEST(ProgramOnPipeWire, RunsOnTheDaemonItFindsAndEndsCleanly) {
    test::PipeWireDaemon daemon;
    test::TemporaryDirectory home;
    std::map<std::string, std::string> environment = {{"PATH", "/usr/bin:/bin"},
                                                      {"HOME", home.path().string()},
                                                      {"XDG_CONFIG_HOME", (home.path() / "config").string()}};
    for (const std::string& entry : daemon.environment()) {
        const auto equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        // The program keeps its own configuration; only the daemon's runtime folder is shared.
        if (name == "XDG_RUNTIME_DIR") environment[name] = entry.substr(equals + 1);
    }
    test::ProgramRun run({}, environment);
    ASSERT_TRUE(run.waitForLine("Tembrel: playing through PipeWire")) << run.all();
    ASSERT_TRUE(run.waitForLine("Tembrel: started")) << run.all();
    EXPECT_EQ(run.all().find("found no PipeWire daemon"), std::string::npos);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 0) << run.all();
    EXPECT_TRUE(run.waitForLine("taps torn down, 0 left")) << run.all();
}

}  // namespace
}  // namespace tembrel
