#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/AtomicFile.h"
#include "platform/system/AutostartLoginItemService.h"
#include "support/FileEvents.h"
#include "support/TemporaryDirectory.h"

extern char** environ;

namespace tembrel {
namespace {

namespace fs = std::filesystem;

// Launches the entry with GLib's launcher (what desktops start autostart
// entries with); the arguments the program was started with, nullopt when the
// launcher refused the entry. `program` writes them, NUL-separated, to `out`.
std::optional<std::vector<std::string>> launchedArguments(const fs::path& entry, const fs::path& out) {
    const std::string path = entry.string();
    std::vector<char*> argv{const_cast<char*>("gio"), const_cast<char*>("launch"), const_cast<char*>(path.c_str()),
                            nullptr};
    pid_t gio = 0;
    if (::posix_spawn(&gio, "/usr/bin/gio", nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
    int status = 0;
    if (::waitpid(gio, &status, 0) != gio || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    if (!test::waitForFile(out, [](const std::string& s) { return !s.empty(); }, std::chrono::seconds(10)))
        return std::nullopt;
    std::vector<std::string> received;
    const std::string bytes = readWholeFile(out).bytes;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        received.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return received;
}

void writeArgumentRecorder(const fs::path& program, const fs::path& out) {
    fs::create_directories(program.parent_path());
    ASSERT_FALSE(writeFileAtomically(program, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + out.string() +
                                                  ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() + "'\n"));
    fs::permissions(program, fs::perms::owner_all);
}

// The desktop's launcher reads our entry and must start the program with
// exactly the arguments we wrote.
TEST(AutostartEntry, ADesktopLauncherStartsTheProgramWithTheArgumentsWhole) {
    if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio is not installed";
    test::TemporaryDirectory home;
    const fs::path out = home.path() / "argv";
    const fs::path program = home.path() / "Program Files (x86)" / "it's $tembrel";
    writeArgumentRecorder(program, out);

    const std::vector<std::string> command{program.string(), "--demo",   "two words", "$HOME",   "back\\slash",
                                           "quote\"d",       "tick`x`",  "it's",      "100%",    "",
                                           "semi;colon|pipe", "~tilde", "tab\tand\nline", "*?#()<>&"};
    AutostartLoginItemService service(home.path() / "autostart", "tembrel", command);
    ASSERT_EQ(service.registerApp(), std::nullopt);
    EXPECT_EQ(launchedArguments(service.entryPath(), out), command);
}

// Registered means started at login: a program path the launcher cannot take
// is either written so that it starts, or not registered at all.
TEST(AutostartEntry, AProgramPathIsRegisteredOnlyInAFormTheLauncherStarts) {
    if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio is not installed";
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
        bool registered;
    };
    const Case cases[] = {
        {"a percent sign in the folder", "100% sure", "tembrel", true},
        {"a field code lookalike in the name", "bin", "tembrel%u", true},
        {"a Latin-1 byte", "caf\xe9", "tembrel", false},
        {"a Latin-1 byte and a percent sign", "caf\xe9 100%", "tembrel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryDirectory home;
        const fs::path out = home.path() / "argv";
        const fs::path program = home.path() / c.folder / c.file;
        writeArgumentRecorder(program, out);
        const std::vector<std::string> command{program.string(), "--level=50%"};
        AutostartLoginItemService service(home.path() / "autostart", "tembrel", command);

        const auto failure = service.registerApp();
        if (c.registered) {
            ASSERT_EQ(failure, std::nullopt);
            EXPECT_EQ(service.status(), LoginItemStatus::enabled);
            const auto received = launchedArguments(service.entryPath(), out);
            ASSERT_TRUE(received) << "the launcher refused " << readWholeFile(service.entryPath()).bytes;
            // Started through env, the program sees its own path as $0 all the same.
            EXPECT_EQ(*received, command);
        } else {
            EXPECT_NE(failure, std::nullopt);
            EXPECT_NE(service.status(), LoginItemStatus::enabled);
            EXPECT_FALSE(fs::exists(fs::symlink_status(service.entryPath())));
        }
    }
}

}  // namespace
}  // namespace tembrel
