/*
 * Checks that spawnRelaunchHelper returns false for a process already reaped, for process ids 0
 * and -1, and for an empty command.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/system/RelaunchHelper.h"

namespace tembrel {
namespace {

TEST(RelaunchHelper, RefusesWhatItCannotWaitFor) {
    // A process that has ended and been reaped: its pidfd cannot be had.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that none of the parent's exit handlers or test state run
    // in it.
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    struct Case {
        const char* name;
        pid_t pid;
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {"process gone", child, {"/bin/true"}},
        {"no process id", 0, {"/bin/true"}},
        {"negative process id", -1, {"/bin/true"}},
        {"no command", ::getpid(), {}},
    };
    // The "no command" case uses this test's own live pid, so only the empty command can make it
    // fail.
    for (const Case& c : cases) EXPECT_FALSE(spawnRelaunchHelper(c.pid, c.command)) << c.name;
}

}  // namespace
}  // namespace tembrel
