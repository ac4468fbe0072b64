/*
 * Tests the service that writes, reads and removes an autostart desktop entry in a folder. The
 * folder is chosen from environment variables, and the entry text is checked byte for byte.
 * status() is read from the file on each call, so two services on one folder agree. The service
 * refuses to touch anything at the entry path that lacks its marker. registerApp and unregisterApp
 * return nullopt on success and a message on failure, and each test works in its own temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/AtomicFile.h"
#include "platform/system/AutostartLoginItemService.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

// The program path contains a space, so the written Exec line must quote it.
AutostartLoginItemService serviceIn(const fs::path& folder) {
    return AutostartLoginItemService(folder, "tembrel", {"/opt/Tembrel Apps/tembrel", "--demo"});
}

// XDG_CONFIG_HOME is used only when it holds an absolute path; when it is empty or relative, the
// folder is HOME/.config/autostart. With HOME empty or unset there is no folder.
TEST(AutostartLoginItemService, FolderFollowsTheBaseDirectoryRules) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/u"}}, fs::path("/x/config/autostart")},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
        {{{"XDG_CONFIG_HOME", "relative/config"}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
        {{{"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
        {{{"HOME", ""}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Stands in for the environment: an unset name gives nullopt, so defaultFolder never reads
        // the real environment.
        const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional(it->second);
        };
        EXPECT_EQ(AutostartLoginItemService::defaultFolder(lookup), c.expected);
    }
}

TEST(AutostartLoginItemService, EnableStatusDisableRoundTrip) {
    test::TemporaryDirectory home;
    // The folder does not exist yet; registerApp must create it.
    const fs::path folder = home.path() / "config" / "autostart";  // made on first use
    auto service = serviceIn(folder);
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(service.unregisterApp(), std::nullopt) << "nothing to remove is no failure";

    ASSERT_EQ(service.registerApp(), std::nullopt);
    EXPECT_EQ(service.status(), LoginItemStatus::enabled);
    // X-Tembrel-LoginItem=true is the marker that later tests rely on to tell this service's entry
    // from anyone else's.
    EXPECT_EQ(readWholeFile(folder / "tembrel.desktop").bytes,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Tembrel\n"
              "Exec=\"/opt/Tembrel Apps/tembrel\" --demo\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n"
              "X-Tembrel-LoginItem=true\n");
    EXPECT_EQ(serviceIn(folder).status(), LoginItemStatus::enabled) << "read from the file, not remembered";
    ASSERT_EQ(service.registerApp(), std::nullopt) << "registering again rewrites our own entry";

    ASSERT_EQ(service.unregisterApp(), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "tembrel.desktop"));
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    // No temporary file from the atomic write may remain beside the entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0) << "no leftovers";
}

// Each pass edits the service's own entry so that desktops treat it as off. status then reads
// notRegistered, but the file is still recognized as this service's own, so registerApp overwrites
// it and status reads enabled.
TEST(AutostartLoginItemService, OurEntrySwitchedOffByTheDesktopReadsAsOffAndIsRewritten) {
    // Last: one that is not UTF-8 (as an earlier version wrote for such a path), which desktops refuse.
    for (const char* mark : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n",
                             "X-GNOME-Autostart-enabled=true\nComment=caf\xe9\n"}) {
        test::TemporaryDirectory home;
        auto service = serviceIn(home.path());
        ASSERT_EQ(service.registerApp(), std::nullopt);
        const fs::path entry = service.entryPath();
        std::string text = readWholeFile(entry).bytes;
        // 31 is the length of "X-GNOME-Autostart-enabled=true\n", including the newline.
        text.replace(text.find("X-GNOME-Autostart-enabled=true\n"), 31, mark);
        ASSERT_FALSE(writeFileAtomically(entry, text));
        EXPECT_EQ(service.status(), LoginItemStatus::notRegistered) << mark;
        ASSERT_EQ(service.registerApp(), std::nullopt) << mark;
        EXPECT_EQ(service.status(), LoginItemStatus::enabled) << mark;
    }
}

// Anything without an enabled marker inside [Desktop Entry] is foreign. For each case status reads
// notRegistered, both register and unregister fail, and the file or folder stays exactly as it
// was.
TEST(AutostartLoginItemService, AFileThatIsNotOursIsNeverReplacedOrRemoved) {
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // nullopt: a folder stands there
    };
    const Case cases[] = {
        {"another program's entry", std::string("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n")},
        {"our marker switched off", std::string("[Desktop Entry]\nExec=/x\nX-Tembrel-LoginItem=false\n")},
        {"marker outside the entry group",
         std::string("[Desktop Entry]\nExec=/x\n[Desktop Action a]\nX-Tembrel-LoginItem=true\n")},
        {"not a desktop entry", std::string("X-Tembrel-LoginItem=true\n")},
        {"empty file", std::string()},
        {"a folder", std::nullopt},
    };
    for (const Case& c : cases) {
        test::TemporaryDirectory home;
        auto service = serviceIn(home.path());
        const fs::path entry = service.entryPath();
        if (c.contents)
            ASSERT_FALSE(writeFileAtomically(entry, *c.contents));
        else
            fs::create_directory(entry);

        EXPECT_EQ(service.status(), LoginItemStatus::notRegistered) << c.name;
        const auto registered = service.registerApp();
        ASSERT_TRUE(registered) << c.name << ": refusing is a failure, not a success";
        // The failure message must name the entry path.
        EXPECT_NE(registered->find(entry.string()), std::string::npos) << *registered;
        EXPECT_TRUE(service.unregisterApp()) << c.name;
        if (c.contents)
            EXPECT_EQ(readWholeFile(entry).bytes, *c.contents) << c.name;
        else
            EXPECT_TRUE(fs::is_directory(entry)) << c.name;
    }
}

// Even a symlink to a genuine entry of this service is treated as foreign: it is neither replaced
// nor removed, and its target stays enabled.
TEST(AutostartLoginItemService, ALinkToOurOwnEntryIsNotOurs) {
    test::TemporaryDirectory home;
    auto elsewhere = serviceIn(home.path() / "elsewhere");
    ASSERT_EQ(elsewhere.registerApp(), std::nullopt);
    auto service = serviceIn(home.path() / "autostart");
    fs::create_directories(home.path() / "autostart");
    fs::create_symlink(elsewhere.entryPath(), service.entryPath());

    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(service.registerApp());
    EXPECT_TRUE(service.unregisterApp());
    EXPECT_TRUE(fs::is_symlink(service.entryPath()));
    EXPECT_EQ(elsewhere.status(), LoginItemStatus::enabled);
}

// A folder path running through a regular file fails with status notRegistered. An empty or
// relative folder fails with status notFound and writes nothing, and an empty command fails too.
TEST(AutostartLoginItemService, WithoutAFolderOrAProgramNothingIsWritten) {
    test::TemporaryDirectory home;
    ASSERT_FALSE(writeFileAtomically(home.path() / "file", "x"));
    auto service = serviceIn(home.path() / "file" / "autostart");
    EXPECT_TRUE(service.registerApp());
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    for (const fs::path& folder : {fs::path(), fs::path("autostart")}) {
        auto noFolder = AutostartLoginItemService(folder, "tembrel", {"/usr/bin/tembrel"});
        EXPECT_TRUE(noFolder.registerApp()) << "nothing is written relative to the working folder";
        EXPECT_EQ(noFolder.status(), LoginItemStatus::notFound);
        EXPECT_FALSE(fs::exists(noFolder.entryPath()));
    }
    auto noProgram = AutostartLoginItemService(home.path() / "autostart", "tembrel", {});
    EXPECT_TRUE(noProgram.registerApp()) << "without the program's path there is nothing to start";
    EXPECT_FALSE(fs::exists(noProgram.entryPath()));
}

}  // namespace
}  // namespace tembrel
