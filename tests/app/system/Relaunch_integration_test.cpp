/*
 * Runs a copied probe executable as a real child process and checks the relaunch from outside,
 * through the record file the probe writes and its standard error. The first test holds the
 * child's standard input open through a pipe, so the first process cannot finish until the test
 * closes the pipe's write end. That lets the test confirm that no second start is recorded while
 * the first process still runs. The second test has the probe delete its own file and checks that
 * the restart is refused with a message and that no termination is recorded.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/AtomicFile.h"
#include "support/FileEvents.h"
#include "support/TemporaryDirectory.h"

extern char** environ;

namespace tembrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Returns the value after " name=" in a record, or "<missing>"; the offset of name.size() + 2
// skips the leading space and the '='. Only args runs to the end of the line, because its values
// may contain spaces, and every other field stops at the next space. For " fds=0 exe=..." and name
// "fds", start lands just past '=' and the result is "0". When no terminator follows, end is npos
// and substr takes the rest of the record.
std::string field(const std::string& record, const std::string& name) {
    const std::size_t at = record.find(" " + name + "=");
    if (at == std::string::npos) return "<missing>";
    const std::size_t start = at + name.size() + 2;
    const std::size_t end = name == "args" ? record.find('\n', start) : record.find(' ', start);
    return record.substr(start, end - start);
}

// The probe (RelaunchProbe.cpp) copied to a path with spaces restarts itself
// through the real relaunch helper.
TEST(Relaunch, TheHelperStartsTheProgramAgainOnlyAfterTheFirstHasEnded) {
    test::TemporaryDirectory dir;
    // Both the directory and the file name contain spaces, so a command that split or re-parsed
    // the path would not find the program.
    const fs::path probe = dir.path() / "Tembrel Probe" / "relaunch probe";
    fs::create_directories(probe.parent_path());
    fs::copy_file(RELAUNCH_PROBE, probe);
    const fs::path record = dir.path() / "record";

    // These are arguments a shell would split, expand or interpret, and the restarted program must
    // receive each one byte for byte, the empty one included.
    const std::vector<std::string> args{"two words", "$HOME", "", "quote\"d;`x`"};
    std::vector<std::string> command{probe.string(), record.string()};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into command's strings, so command must not be changed while argv is in use.
    for (std::string& s : command) argv.push_back(s.data());
    argv.push_back(nullptr);

    int input[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the read end duplicated onto its
    // standard input. The child therefore holds no write end and sees end of file only when the
    // test closes its own.
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    pid_t first = 0;
    ASSERT_EQ(::posix_spawn(&first, probe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);

    // The first process must record "terminating" before the absence of a second start can mean
    // anything.
    ASSERT_TRUE(test::waitForFile(record, [](const std::string& s) { return has(s, "terminating"); }, 10s))
        << readWholeFile(record).bytes;
    // The first one is still running: the new one must not appear in the meantime.
    EXPECT_FALSE(test::waitForFile(record, [](const std::string& s) { return has(s, "start 2"); }, 300ms))
        << readWholeFile(record).bytes;

    ::close(input[1]);  // lets the first one end
    int status = 0;
    // This reaps the first process, and only from now on may the second start appear.
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(test::waitForFile(record, [](const std::string& s) { return has(s, "start 2"); }, 10s))
        << readWholeFile(record).bytes;
    const std::string text = readWholeFile(record).bytes;
    // Only the text from the second start on is checked, so fields written by the first run cannot
    // match.
    const std::string started = text.substr(text.find("start 2"));
    // The restarted program records whether its predecessor was still alive, and any value but
    // "running" passes.
    EXPECT_NE(field(started, "previous"), "running") << text;
    EXPECT_EQ(field(started, "fds"), "0") << "the program's descriptors stay behind";
    EXPECT_EQ(field(started, "sigterm-blocked"), "0") << "signals start unblocked";
    std::string expectedArgs;
    // This builds the arguments joined by the \x1f byte that the record puts between them, with
    // none before the first; the empty argument still adds its separator.
    for (std::size_t i = 0; i < args.size(); ++i) expectedArgs += (i ? "\x1f" : "") + args[i];
    EXPECT_EQ(field(started, "args"), expectedArgs);
    // The executable path, spaces and all, must appear whole and be followed directly by the args
    // field.
    EXPECT_TRUE(has(started, " exe=" + probe.string() + " args=")) << started;
}

// An uninstall (or an upgrade that moved the program) took the program file
// away: the restart says so once and the program goes on.
TEST(Relaunch, AProgramWhoseFileIsGoneSaysSoAndKeepsRunning) {
    test::TemporaryDirectory dir;
    const fs::path probe = dir.path() / "relaunch probe";
    fs::copy_file(RELAUNCH_PROBE, probe);
    const fs::path record = dir.path() / "record";
    const fs::path log = dir.path() / "log";

    std::vector<std::string> command{probe.string(), record.string()};
    std::vector<char*> argv;
    for (std::string& s : command) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> environment;
    // The child gets the test's whole environment plus one extra entry; removeSelf must outlive
    // the spawn because environment holds a pointer into its buffer.
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    std::string removeSelf = "RELAUNCH_PROBE_REMOVE_SELF=1";
    environment.push_back(removeSelf.data());
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null and standard error goes to log, so the message the probe prints
    // can be compared exactly.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), environment.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The exit status is not checked, because the test only needs the process to have ended.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    // The probe removed its own file before it tried to restart.
    EXPECT_FALSE(fs::exists(probe));
    const std::string text = readWholeFile(record).bytes;
    // The caller learns why, with the path, to tell the user.
    EXPECT_TRUE(has(text, "restart failed gone=1 program=" + probe.string() + "\n")) << text;
    // No termination is recorded, because a failed restart leaves the program running.
    EXPECT_FALSE(has(text, "terminating")) << text;
    EXPECT_EQ(readWholeFile(log).bytes,
              "<5>Tembrel: can't restart: " + probe.string() + " is no longer there; this one keeps running\n");
}

}  // namespace
}  // namespace tembrel
