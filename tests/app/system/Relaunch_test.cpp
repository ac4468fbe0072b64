/*
 * Drives restartApp with fake terminate, spawn and command callbacks, one table row per outcome,
 * and checks currentProgramCommand against the running process. Each row records what restartApp
 * asked of the callbacks. From that the test asserts that termination follows only a spawn
 * reported as successful, and that an empty, missing or unrunnable command never reaches the
 * spawn.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/system/Relaunch.h"
#include "platform/system/ProgramCommand.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

TEST(Relaunch, TerminatesOnlyOnceTheHelperStarted) {
    struct Case {
        const char* name;
        std::vector<std::string> command;
        bool helperStarts;
        bool expectSpawn;
        bool expectTerminate;
        RestartOutcome::Kind outcome;
    };
    // An executable file at a path with spaces.
    test::TemporaryDirectory dir;
    // A real file is needed, because the gone and not-executable outcomes differ only by the file
    // at the command's first element.
    const std::filesystem::path program = dir.path() / "Tembrel Apps" / "tembrel";
    std::filesystem::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    // This sets the mode to exactly read, write and execute for the owner, replacing any other
    // bits.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::vector<std::string> command{program.string(), "--demo"};
    // There, but its mode lets nobody run it (root included).
    const std::filesystem::path unrunnable = dir.path() / "unrunnable";
    std::ofstream(unrunnable) << "#!/bin/sh\n";
    // No execute bit is set for anyone, so the file exists but cannot be run.
    std::filesystem::permissions(unrunnable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const Case cases[] = {
        {"helper started", command, true, true, true, RestartOutcome::Kind::restarting},
        {"helper could not start: the program keeps running", command, false, true, false,
         RestartOutcome::Kind::helperNotStarted},
        {"own command unknown: nothing", {}, true, false, false, RestartOutcome::Kind::programUnknown},
        {"program file gone: nothing started", {(dir.path() / "gone").string()}, true, false, false,
         RestartOutcome::Kind::programGone},
        {"program file there but not executable: not called gone", {unrunnable.string()}, true, false, false,
         RestartOutcome::Kind::programNotExecutable},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<pid_t, std::vector<std::string>>> spawned;
        int terminations = 0;
        // The arguments come in order: terminate, spawn the helper with a pid and a command, and
        // supply the program's own command.
        const RestartOutcome outcome = restartApp(
            [&] { ++terminations; },
            [&](pid_t pid, const std::vector<std::string>& cmd) {
                spawned.emplace_back(pid, cmd);
                // The row decides whether the spawn counts as successful.
                return c.helperStarts;
            },
            [&] { return c.command; });
        ASSERT_EQ(spawned.size(), c.expectSpawn ? 1u : 0u) << c.name;
        if (c.expectSpawn) {
            // The helper is handed this process's own pid.
            EXPECT_EQ(spawned[0].first, ::getpid()) << c.name;
            EXPECT_EQ(spawned[0].second, c.command) << c.name << ": the path with spaces stays one argument";
        }
        EXPECT_EQ(terminations, c.expectTerminate ? 1 : 0) << c.name;
        EXPECT_EQ(outcome.kind, c.outcome) << c.name;
    }
}

TEST(Relaunch, TheProgramsOwnCommandStartsWithItsExecutable) {
    const std::vector<std::string> command = currentProgramCommand();
    ASSERT_FALSE(command.empty());
    EXPECT_TRUE(std::filesystem::path(command[0]).is_absolute());
    // Using /proc/self/exe makes this check Linux-specific; equivalent compares the files
    // themselves, so links in either path do not matter.
    EXPECT_TRUE(std::filesystem::equivalent(command[0], "/proc/self/exe"));
}

}  // namespace
}  // namespace tembrel
