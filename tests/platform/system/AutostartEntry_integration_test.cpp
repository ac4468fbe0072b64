#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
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

// GLib's launcher (what desktops start autostart entries with) reads our entry
// and must start the program with exactly the arguments we wrote.
TEST(AutostartEntry, ADesktopLauncherStartsTheProgramWithTheArgumentsWhole) {
    if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio is not installed";
    test::TemporaryDirectory home;
    const fs::path out = home.path() / "argv";
    const fs::path program = home.path() / "Program Files (x86)" / "it's $tembrel";
    fs::create_directories(program.parent_path());
    ASSERT_FALSE(writeFileAtomically(program, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + out.string() +
                                                  ".tmp' && mv '" + out.string() + ".tmp' '" + out.string() + "'\n"));
    fs::permissions(program, fs::perms::owner_all);

    const std::vector<std::string> command{program.string(), "--demo",   "two words", "$HOME",   "back\\slash",
                                           "quote\"d",       "tick`x`",  "it's",      "100%",    "",
                                           "semi;colon|pipe", "~tilde", "tab\tand\nline", "*?#()<>&"};
    AutostartLoginItemService service(home.path() / "autostart", "tembrel", command);
    ASSERT_EQ(service.registerApp(), std::nullopt);

    const std::string entry = service.entryPath().string();
    std::vector<char*> argv{const_cast<char*>("gio"), const_cast<char*>("launch"), const_cast<char*>(entry.c_str()),
                            nullptr};
    pid_t gio = 0;
    ASSERT_EQ(::posix_spawn(&gio, "/usr/bin/gio", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(gio, &status, 0), gio);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "gio launch failed";

    ASSERT_TRUE(test::waitForFile(out, [](const std::string& s) { return !s.empty(); }, std::chrono::seconds(10)));
    std::vector<std::string> received;
    const std::string bytes = readWholeFile(out).bytes;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        received.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(received, command);
}

}  // namespace
}  // namespace tembrel
