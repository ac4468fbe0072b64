/*
 * Checks how LinuxWorkspace turns a fake /proc and fake application folders into running and
 * installed applications. The fixture writes entries into the user, system and Flatpak folders,
 * along with processes that each exercise one naming or parent-chain rule. Each test builds a
 * workspace from fake.options() and a VirtualClock and queries it by pid, id or location. Refresh
 * timing is driven by the clock or by explicit refresh calls, and the last two tests read the real
 * /proc through Options::fromEnvironment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/Clock.h"
#include "platform/workspace/linux/LinuxWorkspace.h"
#include "platform/workspace/linux/FakeSystem.h"

// The fixture's processes name only the fields that matter for each.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tembrel {
namespace {

using test::FakeSystem;

// Prefixes the group header and Type=Application to the given keys.
std::string entry(const std::string& keys) { return "[Desktop Entry]\nType=Application\n" + keys; }

// A desktop with the cases side by side: precedence, a deleted entry, NoDisplay
// ties, scripts, a window class, Flatpak exports, and text that is not UTF-8.
class LinuxWorkspaceTest : public ::testing::Test {
protected:
    LinuxWorkspaceTest() {
        const auto user = fake.userApplications();
        const auto sys = fake.systemApplications();
        const auto flatpak = fake.flatpakApplications();
        FakeSystem::write(user / "org.example.Player.desktop",
                          entry("Name=My Player\nIcon=my-player\nExec=/usr/bin/player %U\n"));
        // Both folders hold org.example.Player; the user copy must win because the user folder
        // comes first in the options.
        FakeSystem::write(sys / "org.example.Player.desktop",
                          entry("Name=System Player\nIcon=player\nExec=/usr/bin/player %U\n"));
        // The Hidden user entry removes the system entry of the same id, leaving pid 120 known
        // only by its executable.
        FakeSystem::write(user / "org.example.Gone.desktop", entry("Hidden=true\n"));
        FakeSystem::write(sys / "org.example.Gone.desktop", entry("Name=Gone\nExec=gone\n"));
        FakeSystem::write(sys / "org.example.Editor.desktop",
                          entry("Name=Editor\nName[de]=Bearbeiter\nIcon=accessories-text-editor\nExec=editor %F\n"));
        // An entry in a sub-folder takes its id from the relative path with the slash turned into
        // a dash, so vendor/tool.desktop gives vendor-tool.
        FakeSystem::write(sys / "vendor/tool.desktop",
                          entry("Name=Tool Suite\nNoDisplay=true\nExec=\"/opt/Tool Suite/tool\" --start\n"));
        FakeSystem::write(sys / "org.example.Daemon.desktop",
                          entry("Name=Shared Daemon\nNoDisplay=true\nExec=shared-bin --daemon\n"));
        // Two entries run shared-bin; the one without NoDisplay must be chosen.
        FakeSystem::write(sys / "org.example.Shared.desktop", entry("Name=Shared App\nExec=shared-bin\n"));
        FakeSystem::write(sys / "org.example.Script.desktop",
                          entry("Name=Script App\nExec=python3 /usr/share/scriptapp/scriptapp.py\n"));
        // Exec runs a launcher, so the process must be matched through StartupWMClass against its
        // comm, ignoring case: ChatClient matches chatclient.
        FakeSystem::write(sys / "chat.desktop", entry("Name=Chat\nExec=/usr/bin/chat-launcher\nStartupWMClass=ChatClient\n"));
        // The name and icon hold bytes that are not valid UTF-8; the tests expect each such byte
        // to read as U+FFFD.
        FakeSystem::write(sys / "org.example.Cafe.desktop", entry("Name=Caf\xe9\nIcon=caf\xff\nExec=cafe\n"));
        // Pid 210's exe link carries the kernel's " (deleted)" suffix, and this entry must still
        // match its program path.
        FakeSystem::write(sys / "firefox-esr.desktop",
                          entry("Name=Firefox ESR\nIcon=firefox-esr\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"));
        FakeSystem::write(sys / "xterm.desktop", entry("Name=XTerm\nExec=xterm\n"));
        FakeSystem::write(sys / "org.example.Shell.desktop", entry("Name=Desktop Shell\nNoDisplay=true\nExec=desktop-shell\n"));
        FakeSystem::write(sys / "aardvark-game.desktop", entry("Name=Aardvark\nExec=steam steam://rungameid/10\n"));
        FakeSystem::write(sys / "steam.desktop", entry("Name=Steam\nIcon=steam\nExec=/usr/bin/steam %U\n"));
        // Two game entries and the program's own entry all run the same program; the entry whose
        // id equals the program name is expected, not the first by file name.
        FakeSystem::write(sys / "zebra-game.desktop", entry("Name=Zebra\nExec=steam steam://rungameid/20\n"));
        // Its Exec runs xdg-open, but a process running the opener must not be credited to this
        // entry.
        FakeSystem::write(sys / "org.example.Opener.desktop", entry("Name=Opener\nExec=xdg-open https://example.org\n"));
        // A Link entry is not an application and has no location.
        FakeSystem::write(sys / "org.example.Link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
        // A file name with an invalid byte yields no id, so pid 201 falls back to its executable
        // name.
        FakeSystem::write(sys / "ba\xff" "d.desktop", entry("Name=Bad File Name\nExec=badname\n"));
        // This entry is found for pid 170 by the name in its Flatpak info and for pid 171 through
        // its cgroup scope, not through the Exec line.
        FakeSystem::write(flatpak / "org.mozilla.firefox.desktop",
                          entry("Name=Firefox\nIcon=org.mozilla.firefox\nX-Flatpak=org.mozilla.firefox\n"
                                "Exec=/usr/bin/flatpak run --branch=stable --command=firefox org.mozilla.firefox @@u %u @@\n"));

        using P = FakeSystem::Process;
        // Pid 999 is the workspace's own pid in options(); 500 is its child and 999 is itself a
        // child of 100, so a chain from 500 must stop at 999. Pids 400 and 401 are each other's
        // parents. Pid 301 is a login shell, shown by the dash before its argv[0], leading its own
        // session under the terminal 300.
        const P processes[] = {
            {.pid = 2, .parentPid = 0, .comm = "kthreadd", .kernelThread = true},
            {.pid = 100, .comm = "player", .exe = "/usr/bin/player", .argv = {"/usr/bin/player"}},
            {.pid = 101, .parentPid = 100, .sessionId = 100, .comm = "player-helper",
             .exe = "/usr/lib/player/player-helper", .argv = {"/usr/lib/player/player-helper"}},
            {.pid = 102, .parentPid = 101, .sessionId = 100, .comm = "player-render",
             .exe = "/usr/lib/player/player-render", .argv = {"/usr/lib/player/player-render", "--type=gpu"}},
            {.pid = 110, .comm = "editor", .exe = "/usr/bin/editor", .argv = {"editor"}},
            {.pid = 120, .comm = "gone", .exe = "/usr/bin/gone", .argv = {"gone"}},
            {.pid = 130, .comm = "shared-bin", .exe = "/usr/bin/shared-bin", .argv = {"shared-bin"}},
            {.pid = 140, .comm = "tool", .exe = "/opt/Tool Suite/tool", .argv = {"/opt/Tool Suite/tool", "--start"}},
            {.pid = 150, .comm = "scriptapp.py", .exe = "/usr/bin/python3.11",
             .argv = {"/usr/bin/python3", "/usr/share/scriptapp/scriptapp.py"}},
            {.pid = 160, .comm = "chatclient", .exe = "/opt/chat/chatclient", .argv = {"/opt/chat/chatclient"}},
            {.pid = 170, .comm = "firefox", .exe = "/app/lib/firefox/firefox", .argv = {"/app/lib/firefox/firefox"},
             .flatpakInfo = "[Application]\nname=org.mozilla.firefox\nruntime=runtime/org.freedesktop.Platform\n"},
            {.pid = 171, .parentPid = 170, .sessionId = 170, .comm = "Isolated Web Co",
             .exe = "/app/lib/firefox/firefox",
             .cgroup = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                       "app-flatpak-org.mozilla.firefox-4711.scope\n"},
            {.pid = 172, .comm = "unexported", .exe = "/app/bin/unexported",
             .flatpakInfo = "[Application]\nname=org.example.Unexported\n"},
            {.pid = 180, .comm = "mp\xffplay", .exe = "/usr/bin/mp\xffplay", .argv = {"mp\xffplay"}},
            {.pid = 181, .comm = "cafe", .exe = "/usr/bin/cafe", .argv = {"cafe"}},
            {.pid = 190, .comm = "pw-play", .exe = "/usr/bin/pw-cat", .argv = {"pw-play", "tone.wav"}},
            {.pid = 200, .comm = "sshd", .argv = {"sshd: user [priv]"}},
            {.pid = 201, .comm = "badname", .exe = "/usr/bin/badname", .argv = {"badname"}},
            {.pid = 210, .comm = "firefox-esr", .exe = "/usr/lib/firefox-esr/firefox-esr (deleted)",
             .argv = {"/usr/lib/firefox-esr/firefox-esr"}},
            {.pid = 211, .parentPid = 210, .sessionId = 210, .comm = "Web Content",
             .exe = "/usr/lib/firefox-esr/firefox-esr", .argv = {"/usr/lib/firefox-esr/firefox-esr", "-contentproc"}},
            {.pid = 300, .comm = "xterm", .exe = "/usr/bin/xterm", .argv = {"xterm"}},
            {.pid = 700, .comm = "desktop-shell", .exe = "/usr/bin/desktop-shell"},
            {.pid = 701, .parentPid = 700, .sessionId = 700, .comm = "game", .exe = "/opt/game/game"},
            {.pid = 310, .comm = "steam", .exe = "/usr/lib/steam/steam", .argv = {"/usr/bin/steam"}},
            {.pid = 320, .comm = "xdg-open", .exe = "/usr/bin/dash", .argv = {"/bin/sh", "/usr/bin/xdg-open", "x"}},
            {.pid = 301, .parentPid = 300, .comm = "bash", .exe = "/usr/bin/bash", .argv = {"-bash"}},
            {.pid = 302, .parentPid = 301, .sessionId = 301, .comm = "paplay", .exe = "/usr/bin/paplay",
             .argv = {"paplay", "ding.oga"}},
            {.pid = 400, .parentPid = 401, .comm = "loop-a", .exe = "/usr/bin/loop-a"},
            {.pid = 401, .parentPid = 400, .sessionId = 400, .comm = "loop-b", .exe = "/usr/bin/loop-b"},
            {.pid = 500, .parentPid = 999, .sessionId = 998, .comm = "child", .exe = "/usr/bin/child"},
            {.pid = 999, .parentPid = 100, .sessionId = 998, .comm = "tembrel", .exe = "/usr/bin/tembrel"},
        };
        for (const P& p : processes) fake.addProcess(p);
    }

    FakeSystem fake;
    VirtualClock clock;
};

TEST_F(LinuxWorkspaceTest, ProcessesAreKnownByTheirDesktopEntries) {
    LinuxWorkspace ws(fake.options(), clock);
    struct Expected {
        std::int32_t pid;
        std::optional<std::string> id;
        std::optional<std::string> name;
        std::optional<std::string> icon;
        const char* why;
    };
    const Expected cases[] = {
        {100, "org.example.Player", "My Player", "my-player", "the user's entry comes before the system's"},
        {101, "player-helper", "player-helper", std::nullopt, "no entry: the executable's name"},
        {110, "org.example.Editor", "Editor", "accessories-text-editor", "Exec program"},
        {120, "gone", "gone", std::nullopt, "a Hidden entry deletes the system's"},
        {130, "org.example.Shared", "Shared App", std::nullopt, "a shown entry beats a NoDisplay one"},
        {140, "vendor-tool", "Tool Suite", std::nullopt, "NoDisplay still names; a sub-folder joins the id"},
        {150, "org.example.Script", "Script App", std::nullopt, "an interpreter is known by its script"},
        {160, "chat", "Chat", std::nullopt, "StartupWMClass, ignoring case"},
        {170, "org.mozilla.firefox", "Firefox", "org.mozilla.firefox", "Flatpak info names the application"},
        {171, "org.mozilla.firefox", "Firefox", "org.mozilla.firefox", "the Flatpak scope names it too"},
        {172, "org.example.Unexported", "unexported", std::nullopt, "a Flatpak id without an exported entry"},
        {180, "mp\uFFFDplay", "mp\uFFFDplay", std::nullopt, "a name that is not UTF-8"},
        {181, "org.example.Cafe", "Caf\uFFFD", "caf\uFFFD", "an entry that is not UTF-8"},
        {190, "pw-play", "pw-play", std::nullopt, "the name it was started by through a link"},
        {200, "sshd", "sshd", std::nullopt, "no executable link: the kernel's name"},
        {201, "badname", "badname", std::nullopt, "an entry whose file name is not UTF-8 gives no id"},
        {210, "firefox-esr", "Firefox ESR", "firefox-esr", "an executable replaced by an upgrade"},
        {211, "firefox-esr", "Firefox ESR", "firefox-esr", "a renamed helper of the same executable"},
        {310, "steam", "Steam", "steam", "of the entries running one program, the one named by it"},
        {320, "xdg-open", "xdg-open", std::nullopt, "a launcher names no entry that runs it"},
    };
    // An entry without Icon gives no icon. A process with no entry is named by its executable, by
    // argv[0] when exe points at another program as for pid 190, and by comm when there is no exe
    // link.
    for (const Expected& e : cases) {
        auto app = ws.runningApplication(e.pid);
        ASSERT_TRUE(app) << e.why;
        EXPECT_EQ(app->processIdentifier, e.pid);
        EXPECT_EQ(app->bundleIdentifier, e.id) << e.why;
        EXPECT_EQ(app->localizedName, e.name) << e.why;
        EXPECT_EQ(app->icon, e.icon ? std::optional<AppIcon>(AppIcon{*e.icon}) : std::nullopt) << e.why;
    }
    // Pid 2 is written with the kernel-thread flags word and no argv.
    EXPECT_FALSE(ws.runningApplication(2)) << "kernel threads are no applications";
    EXPECT_FALSE(ws.runningApplication(12345));

    const auto all = ws.runningApplications();
    // The list is ordered by pid, so a lookup by id returns the lowest matching pid: 170 before
    // 171.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const auto& a, const auto& b) { return a.processIdentifier < b.processIdentifier; }));
    EXPECT_EQ(ws.runningApplication(std::string("org.mozilla.firefox"))->processIdentifier, 170)
        << "the first in list order";
    EXPECT_EQ(ws.runningApplication(std::string("firefox-esr"))->processIdentifier, 210);
    // No running process has this id, since pid 120 is known as gone.
    EXPECT_FALSE(ws.runningApplication(std::string("org.example.Gone")));
}

TEST_F(LinuxWorkspaceTest, AFifoInAProcesssRootDoesNotStallTheRefresh) {
    // Another process decides what its root holds; a FIFO there would block a plain open.
    fake.addProcess({.pid = 800, .comm = "sandboxed", .exe = "/usr/bin/sandboxed"});
    // The FIFO stands where the Flatpak info would be. Reading it must not wait for a writer, and
    // the process must fall back to its executable name.
    const auto info = fake.proc() / "800/root/.flatpak-info";
    std::filesystem::create_directories(info.parent_path());
    ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0);
    LinuxWorkspace ws(fake.options(), clock);
    EXPECT_EQ(ws.runningApplication(800)->bundleIdentifier, "sandboxed");
}

TEST_F(LinuxWorkspaceTest, NamesFollowTheLocale) {
    LinuxWorkspace german(fake.options("de_DE.UTF-8"), clock);
    // Under a German locale Name[de] is chosen, both for the running process and for the installed
    // entry.
    EXPECT_EQ(german.runningApplication(110)->localizedName, "Bearbeiter");
    EXPECT_EQ(german.displayName(*german.applicationLocation("org.example.Editor")), "Bearbeiter");
}

TEST_F(LinuxWorkspaceTest, HelpersFindTheirApplicationThroughTheParentChain) {
    LinuxWorkspace ws(fake.options(), clock);
    // An expected 0 means no responsible process. A helper is credited to the nearest ancestor
    // that names an application. Flatpak processes and helpers running the application's own
    // executable answer for themselves. The walk is not credited to a terminal or a NoDisplay
    // shell, ends on a loop, and never goes past the workspace's own pid 999.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {101, 100},  // a helper under its application
        {102, 100},  // and the helper's own helper
        {100, 100},  // an application answers for itself
        {171, 171},  // so does every process of a Flatpak application
        {211, 211},  // and a helper that runs the application's own executable
        {302, 0},    // started from a terminal: not credited to the terminal
        {301, 0},    // a shell in the terminal's window is not the terminal either
        {400, 0},    // a parent loop ends
        {701, 0},    // started by the desktop shell (a NoDisplay entry): not credited to it
        {700, 700},  // though the shell answers for itself
        {500, 0},    // never past this program
        {12345, 0},  // not running
    };
    for (const auto& [pid, responsible] : cases) EXPECT_EQ(ws.responsibleProcess(pid), responsible) << pid;

    const ResponsibilityFunction function = ws.responsibilityFunction();
    ASSERT_TRUE(function);
    // The function form gives the same answers as responsibleProcess: 102 resolves through 101 to
    // 100.
    EXPECT_EQ(function(102), 100);
}

TEST_F(LinuxWorkspaceTest, InstalledApplicationsHaveLocationsNamesAndIcons) {
    LinuxWorkspace ws(fake.options(), clock);
    struct Expected {
        const char* id;
        std::optional<std::filesystem::path> location;
        const char* name;
        std::optional<std::string> icon;
    };
    // Locations are the entry file paths as strings. A Hidden id, a Link entry, an id known only
    // from a process and an unknown id have none.
    const Expected cases[] = {
        {"org.example.Player", fake.userApplications() / "org.example.Player.desktop", "My Player", "my-player"},
        {"org.example.Editor", fake.systemApplications() / "org.example.Editor.desktop", "Editor",
         "accessories-text-editor"},
        {"vendor-tool", fake.systemApplications() / "vendor/tool.desktop", "Tool Suite", std::nullopt},
        {"org.mozilla.firefox", fake.flatpakApplications() / "org.mozilla.firefox.desktop", "Firefox",
         "org.mozilla.firefox"},
        {"org.example.Gone", std::nullopt, "", std::nullopt},
        {"org.example.Link", std::nullopt, "", std::nullopt},
        {"player-helper", std::nullopt, "", std::nullopt},
        {"org.example.Missing", std::nullopt, "", std::nullopt},
    };
    for (const Expected& e : cases) {
        auto location = ws.applicationLocation(e.id);
        ASSERT_EQ(location.has_value(), e.location.has_value()) << e.id;
        if (!location) continue;
        EXPECT_EQ(*location, e.location->string()) << e.id;
        EXPECT_EQ(ws.displayName(*location), e.name) << e.id;
        EXPECT_EQ(ws.icon(*location), e.icon ? std::optional<AppIcon>(AppIcon{*e.icon}) : std::nullopt) << e.id;
    }
    // A folder whose path is not UTF-8 gives no entries (their locations could not be text).
    const auto odd = fake.root() / "caf\xe9/applications";
    // The folder name holds a byte that is not valid UTF-8, so entries under it are skipped while
    // the other folders still answer.
    FakeSystem::write(odd / "org.example.Odd.desktop", entry("Name=Odd\nExec=odd\n"));
    auto options = fake.options();
    options.applicationDirectories.push_back(odd);
    LinuxWorkspace withOdd(std::move(options), clock);
    EXPECT_FALSE(withOdd.applicationLocation("org.example.Odd"));
    EXPECT_TRUE(withOdd.applicationLocation("org.example.Editor"));

    // A location that is no installed entry is named by its file.
    EXPECT_EQ(ws.displayName("/somewhere/org.example.Other.desktop"), "org.example.Other");
    // A location that is not an installed entry has no icon.
    EXPECT_FALSE(ws.icon("/somewhere/org.example.Other.desktop"));
}

TEST_F(LinuxWorkspaceTest, ReadsChangedProcessesAndEntries) {
    LinuxWorkspace ws(fake.options(), clock);
    ASSERT_TRUE(ws.runningApplication(120));
    fake.removeProcess(120);
    fake.addProcess({.pid = 600, .comm = "editor", .exe = "/usr/bin/editor"});
    FakeSystem::write(fake.systemApplications() / "org.example.New.desktop", entry("Name=New\nExec=newapp\n"));
    fake.addProcess({.pid = 601, .comm = "newapp", .exe = "/usr/bin/newapp"});

    // At 400 ms the list read at construction still answers.
    clock.setNow(milliseconds(400));
    EXPECT_TRUE(ws.runningApplication(120)) << "one refresh sees one list";
    EXPECT_FALSE(ws.runningApplication(600));

    // By 500 ms the list has been read again, so 120 is gone and 600 and 601 appear, with 601
    // named by the new entry.
    clock.setNow(milliseconds(500));
    EXPECT_FALSE(ws.runningApplication(120));
    EXPECT_EQ(ws.runningApplication(600)->bundleIdentifier, "org.example.Editor");
    EXPECT_EQ(ws.runningApplication(601)->localizedName, "New") << "a new entry is read";

    // A process that execs another program under the same pid is read anew.
    fake.addProcess({.pid = 600, .comm = "player", .exe = "/usr/bin/player"});
    // addProcess replaced pid 600's files with the same start time; after an explicit refresh the
    // new executable decides the id.
    ws.refresh();
    EXPECT_EQ(ws.runningApplication(600)->bundleIdentifier, "org.example.Player");

    // A process that was known by its executable alone gets the entry installed for it.
    ASSERT_EQ(ws.runningApplication(101)->bundleIdentifier, "player-helper");
    // A new entry in a new sub-folder claims the helper's executable, so the id becomes
    // extra-helper.
    FakeSystem::write(fake.systemApplications() / "extra/helper.desktop",
                      entry("Name=Player Helper\nExec=/usr/lib/player/player-helper\n"));
    ws.refresh();
    EXPECT_EQ(ws.runningApplication(101)->bundleIdentifier, "extra-helper");
    EXPECT_EQ(ws.runningApplication(101)->localizedName, "Player Helper");

    // An entry changed in place right after a scan (same folder time stamp) is read again.
    ws.refresh();
    // Rewriting truncates the existing file, so the folder's modification time need not change;
    // the refresh after it must still see the new Name.
    FakeSystem::write(fake.systemApplications() / "extra/helper.desktop",
                      entry("Name=Renamed Helper\nExec=/usr/lib/player/player-helper\n"));
    ws.refresh();
    EXPECT_EQ(ws.runningApplication(101)->localizedName, "Renamed Helper");
}

TEST_F(LinuxWorkspaceTest, WithoutAnXServerNothingIsInFront) {
    // An empty display name, and one where no server listens, both leave nothing in front and make
    // activate fail.
    for (std::optional<std::string> display : {std::optional<std::string>(""), std::optional<std::string>(":9876")}) {
        LinuxWorkspace ws(fake.options("C", display), clock);
        EXPECT_FALSE(ws.frontmostApplication());
        EXPECT_FALSE(ws.activate(*ws.runningApplication(100)));
    }
}

TEST(LinuxWorkspaceRealProc, FindsThisProcess) {
    VirtualClock clock;
    // Uses the real /proc and environment; the test program is expected to be named by its
    // executable's file name.
    LinuxWorkspace ws(LinuxWorkspace::Options::fromEnvironment(), clock);
    const std::int32_t self = static_cast<std::int32_t>(::getpid());
    EXPECT_EQ(ws.ownProcessIdentifier(), self);
    auto app = ws.runningApplication(self);
    ASSERT_TRUE(app);
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(app->localizedName, exe);
    EXPECT_EQ(app->bundleIdentifier, exe);
    // Other copies of this test program may run beside it: the first in pid order answers.
    auto first = ws.runningApplication(exe);
    ASSERT_TRUE(first);
    EXPECT_LE(first->processIdentifier, self);
    EXPECT_EQ(first->bundleIdentifier, exe);
    const auto all = ws.runningApplications();
    // The process that started the test program must be listed too.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [&](const RunningApplication& a) { return a.processIdentifier == ::getppid(); }))
        << "the parent is listed too";
}


// A child that has exited but is not reaped yet (its parent, or a PID 1 that
// does not reap, keeps it) runs nothing any more: it is not an application.
TEST(LinuxWorkspaceRealProc, AnExitedProcessNotYetReapedIsNotRunning) {
    VirtualClock clock;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child exits at once, and the parent does not reap it until the end, so it stays a zombie
    // meanwhile.
    if (child == 0) ::_exit(0);
    const std::string stat = "/proc/" + std::to_string(child) + "/stat";
    auto state = [&] {
        std::ifstream in(stat);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // comm may itself contain ')', so the state is read after the last one; a missing or short
        // file gives '?'.
        const auto close = text.rfind(')');
        return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
    };
    // Waits up to 1000 × 5 ms, five seconds in all, for the state to read Z.
    for (int i = 0; i < 1000 && state() != 'Z'; ++i) ::usleep(5000);
    ASSERT_EQ(state(), 'Z');

    LinuxWorkspace ws(LinuxWorkspace::Options::fromEnvironment(), clock);
    // The zombie must not be listed, while this process still is.
    EXPECT_FALSE(ws.runningApplication(child));
    EXPECT_TRUE(ws.runningApplication(static_cast<std::int32_t>(::getpid())));
    ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace tembrel
