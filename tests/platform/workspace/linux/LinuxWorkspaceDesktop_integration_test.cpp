/*
 * Runs a LinuxWorkspace against a real X server from XvfbServer and, for launches, against real
 * child processes, with /proc and entries faked by FakeSystem. X11Client sets window properties
 * and, when it acts as window manager, receives the client messages the workspace sends to the
 * root window; takeActivationRequests collects them after a round trip. Each test builds windows,
 * calls sync so the server has applied them, and then checks frontmostApplication or activate. The
 * launch tests write a shell script that reports its arguments, session and folder, and wait for
 * that report with inotify.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/workspace/linux/FakeSystem.h"
#include "platform/workspace/linux/LinuxWorkspace.h"
#include "support/XvfbServer.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tembrel {
namespace {

using test::FakeSystem;

// Prefixes the group header and Type=Application to the given keys, each of which must end in a
// newline.
std::string entry(const std::string& keys) { return "[Desktop Entry]\nType=Application\n" + keys; }

// A plain X client standing in for applications and, where a test needs
// one, for the window manager (it then owns substructure redirection on the
// root and keeps the EWMH lists itself).
class X11Client {
public:
    explicit X11Client(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        // Throws when the display cannot be reached, so the fixture fails at construction; the
        // first screen's root is used for all windows and root properties.
        if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot reach " + display);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~X11Client() { xcb_disconnect(connection_); }

    xcb_atom_t atom(const char* name) {
        // only_if_exists is 0, so the atom is created if no client has interned it yet.
        auto reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        // The atom is copied out before the reply is freed.
        const xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    }

    xcb_window_t createWindow(xcb_window_t parent = 0) {
        const xcb_window_t w = xcb_generate_id(connection_);
        // Windows are 100×100 at the origin and never mapped; only their properties and place in
        // the tree matter. A parent of 0 means the root.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, parent ? parent : root_, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
    void setPid(xcb_window_t w, std::uint32_t pid) { setCardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, {pid}); }
    // Replaces the property with 32-bit items; the type atom lets one helper write CARDINAL pids
    // and WINDOW lists.
    void setCardinals(xcb_window_t w, const char* property, xcb_atom_t type, std::vector<std::uint32_t> values) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, atom(property), type, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
    }
    void setRootWindows(const char* property, std::vector<std::uint32_t> windows) {
        setCardinals(root_, property, XCB_ATOM_WINDOW, std::move(windows));
    }
    // Deleting the property models a root that advertises no active window at all, as opposed to a
    // property holding None.
    void deleteRootProperty(const char* property) { xcb_delete_property(connection_, root_, atom(property)); }

    void actAsWindowManager() {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Only one client can select substructure redirection on the root, so this client becomes
        // the window manager. Client messages sent to the root with that mask, such as activation
        // requests, then arrive here.
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    }

    // A round trip: the server has handled everything sent before, by every
    // client, and every event it queued for us has arrived.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    struct Activation {
        xcb_window_t window;
        std::uint32_t source;
    };
    std::vector<Activation> takeActivationRequests() {
        // The round trip first makes sure a request the workspace just sent has become an event
        // for this client.
        sync();
        const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
        std::vector<Activation> requests;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The high bit of response_type marks events delivered through SendEvent, as client
            // messages from other clients are; masking it off leaves the plain type.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // data32[0] of a _NET_ACTIVE_WINDOW message is the source indication; every other
                // event, such as a creation notice, is dropped.
                if (message->type == active) requests.push_back({message->window, message->data.data32[0]});
            }
            std::free(event);
        }
        return requests;
    }

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

class LinuxWorkspaceX11Test : public ::testing::Test {
protected:
    // Members are built in declaration order, so xvfb is already running when client connects to
    // its display.
    LinuxWorkspaceX11Test() : client(xvfb.display()) {
        FakeSystem::write(fake.systemApplications() / "org.example.Player.desktop",
                          entry("Name=Player\nExec=/usr/bin/player\n"));
        FakeSystem::write(fake.systemApplications() / "org.example.Browser.desktop",
                          entry("Name=Browser\nExec=/usr/bin/browser\n"));
        // Pids 100 and 210 match the two entries by executable, and 211 is a helper of 210 in its
        // session. Pid 300 has no entry, and the activation test gives it no window.
        fake.addProcess({.pid = 100, .comm = "player", .exe = "/usr/bin/player"});
        fake.addProcess({.pid = 210, .comm = "browser", .exe = "/usr/bin/browser"});
        fake.addProcess({.pid = 211, .parentPid = 210, .sessionId = 210, .comm = "browser", .exe = "/usr/bin/browser"});
        fake.addProcess({.pid = 300, .comm = "quiet", .exe = "/usr/bin/quiet"});
    }

    test::XvfbServer xvfb;
    X11Client client;
    FakeSystem fake;
    VirtualClock clock;
};

TEST_F(LinuxWorkspaceX11Test, FrontApplicationOwnsTheActiveWindow) {
    // The display name is passed explicitly so the workspace talks to this Xvfb.
    LinuxWorkspace ws(fake.options("C", xvfb.display()), clock);
    const xcb_window_t player = client.createWindow();
    client.setPid(player, 100);
    const xcb_window_t unnamed = client.createWindow();
    const xcb_window_t stranger = client.createWindow();
    client.setPid(stranger, 54321);
    const xcb_window_t gone = client.createWindow();
    client.setPid(gone, 100);
    // gone carries pid 100 but is destroyed before any case runs, so a property pointing at it
    // names a window that no longer exists.
    xcb_destroy_window(client.connection(), gone);

    struct Case {
        const char* what;
        std::optional<xcb_window_t> active;  // none: no property
        std::optional<std::int32_t> front;
    };
    const Case cases[] = {
        {"no active window property", std::nullopt, std::nullopt},
        {"no active window", XCB_WINDOW_NONE, std::nullopt},
        {"a window of a running application", player, 100},
        {"a window without _NET_WM_PID", unnamed, std::nullopt},
        {"a window of a process that is not running", stranger, std::nullopt},
        {"a window that no longer exists", gone, std::nullopt},
        {"back to the application", player, 100},
    };
    for (const Case& c : cases) {
        if (c.active) {
            client.setRootWindows("_NET_ACTIVE_WINDOW", {*c.active});
        } else {
            client.deleteRootProperty("_NET_ACTIVE_WINDOW");
        }
        // Makes sure the property change has reached the server before the workspace reads it on
        // its own connection.
        client.sync();
        auto front = ws.frontmostApplication();
        // The last case checks that the earlier misses do not stop pid 100 from being found once
        // its window is active again.
        EXPECT_EQ(front ? std::optional<std::int32_t>(front->processIdentifier) : std::nullopt, c.front) << c.what;
        if (front) {
            EXPECT_EQ(front->bundleIdentifier, "org.example.Player") << c.what;
        }
    }
}

TEST_F(LinuxWorkspaceX11Test, ActivationAsksTheWindowManagerForTheApplicationsWindow) {
    LinuxWorkspace ws(fake.options("C", xvfb.display()), clock);
    client.actAsWindowManager();
    const xcb_window_t below = client.createWindow();
    client.setPid(below, 100);
    const xcb_window_t top = client.createWindow();
    client.setPid(top, 100);
    const xcb_window_t browser = client.createWindow();
    client.setPid(browser, 210);
    // _NET_CLIENT_LIST_STACKING lists windows from bottom to top, so top is the highest of pid
    // 100's two windows.
    client.setRootWindows("_NET_CLIENT_LIST_STACKING", {below, browser, top});
    client.sync();
    // Drains the events from creating the windows, so later calls see only what activate sends.
    client.takeActivationRequests();

    EXPECT_TRUE(ws.activate(*ws.runningApplication(100)));
    auto requests = client.takeActivationRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, top) << "the application's topmost window";
    // Source 2 marks a request made by a pager or taskbar on the user's behalf.
    EXPECT_EQ(requests[0].source, 2u) << "asked as a taskbar does, for the user";

    // Pid 211 owns no window, so the request targets the window of 210, its parent and session
    // leader.
    EXPECT_TRUE(ws.activate(*ws.runningApplication(211))) << "a helper process without a window of its own";
    requests = client.takeActivationRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, browser);

    // Pid 300 has no window, so activate fails and sends nothing.
    EXPECT_FALSE(ws.activate(*ws.runningApplication(300)));
    EXPECT_TRUE(client.takeActivationRequests().empty()) << "no window: nothing asked";
}

TEST_F(LinuxWorkspaceX11Test, WithoutWindowListsTheWindowTreeIsSearched) {
    LinuxWorkspace ws(fake.options("C", xvfb.display()), clock);
    client.actAsWindowManager();
    const xcb_window_t plain = client.createWindow();
    client.setPid(plain, 100);
    const xcb_window_t frame = client.createWindow();
    // No client list is set, so windows must be found by walking the tree. framed sits inside
    // frame, as a window manager's reparenting would place it, and is found below a top-level
    // window that has no pid.
    const xcb_window_t framed = client.createWindow(frame);
    client.setPid(framed, 210);
    client.sync();

    const std::pair<std::int32_t, xcb_window_t> cases[] = {{100, plain}, {210, framed}};
    for (const auto& [pid, window] : cases) {
        EXPECT_TRUE(ws.activate(*ws.runningApplication(pid))) << pid;
        auto requests = client.takeActivationRequests();
        ASSERT_EQ(requests.size(), 1u) << pid;
        EXPECT_EQ(requests[0].window, window) << pid;
    }
}

// Waits for a file to be moved into a folder; the time-out only guards a
// launch that never happens.
bool waitForFile(const std::filesystem::path& folder, const std::string& name) {
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The watch is added before the first existence check, so a move that lands between the check
    // and the poll still wakes the loop.
    inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO);
    bool found = std::filesystem::exists(folder / name);
    while (!found) {
        pollfd p{fd, POLLIN, 0};
        // Gives up after 20 seconds without an event, or on a poll error.
        if (poll(&p, 1, 20000) <= 0) break;
        alignas(inotify_event) char buffer[4096];
        // Drains every queued event without looking at it; the existence check below decides.
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        found = std::filesystem::exists(folder / name);
    }
    close(fd);
    return found;
}

TEST(LinuxWorkspaceLaunch, StartsTheEntrysCommandDirectlyInItsOwnSession) {
    FakeSystem fake;
    VirtualClock clock;
    // The program path holds a blank; the script reports its arguments and session.
    const auto script = fake.root() / "launched app.sh";
    // The script's path contains a blank. It writes each argument followed by |, then its session,
    // pid and folder, to a temporary file and moves that file in, so the report only ever appears
    // whole.
    const auto out = fake.root() / "out";
    std::filesystem::create_directories(out);
    FakeSystem::write(script,
                      "#!/bin/sh\n"
                      "{ printf '%s|' \"$@\"; printf 'session=%s pid=%s dir=%s' \"$(cut -d' ' -f6 /proc/$$/stat)\" \"$$\" \"$PWD\"; } > \"" +
                          (out / "report.tmp").string() + "\" && mv \"" + (out / "report.tmp").string() + "\" \"" +
                          (out / "report").string() + "\"\n");
    // owner_all makes the script executable, since the entry runs it directly and not through a
    // shell.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // As written in the file: string escapes first (\\ is one backslash), then quoting.
    FakeSystem::write(fake.systemApplications() / "org.example.Launched.desktop",
                      entry("Name=Launched App\nName[de]=Gestartet\nIcon=launched-icon\nPath=" + out.string() + "\n"
                            "Exec=\"" + script.string() + "\" %U 100%% \"say \\\\\"hi\\\\\" \\\\$HOME\" %c %k %i\n"));
    // The German locale makes %c expand to Name[de].
    LinuxWorkspace ws(fake.options("de_DE.UTF-8"), clock);

    const auto location = ws.applicationLocation("org.example.Launched");
    ASSERT_TRUE(location);
    ws.openApplication(*location);
    ASSERT_TRUE(waitForFile(out, "report"));
    std::ifstream in(out / "report");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // %U yields nothing, 100%% becomes 100%, the quoted word keeps its escaped quotes and a
    // literal $HOME, %c gives Gestartet, %k the location and %i two words. The script's own path
    // is $0, which "$@" leaves out.
    const std::string expectedArgs = "100%|say \"hi\" $HOME|Gestartet|" + *location + "|--icon|launched-icon|";
    ASSERT_TRUE(report.starts_with(expectedArgs)) << report;
    std::string session, pid, dir;
    std::istringstream rest(report.substr(expectedArgs.size()));
    rest >> session >> pid >> dir;
    EXPECT_EQ(dir, "dir=" + out.string()) << "runs in the entry's Path";
    // substr drops the "session=" and "pid=" prefixes. A session id equal to the pid means the
    // child leads a new session, and that session differs from the test's own.
    EXPECT_EQ(session.substr(8), pid.substr(4)) << "a session of its own: " << report;
    EXPECT_NE(session.substr(8), std::to_string(getsid(0)));
}

TEST(LinuxWorkspaceLaunch, OpensOnlyInstalledEntriesWithValidCommands) {
    FakeSystem fake;
    VirtualClock clock;
    const auto marker = fake.root() / "ran";
    // The unknown %z makes the whole Exec value invalid, so touch must never run.
    FakeSystem::write(fake.systemApplications() / "org.example.Unknown.desktop",
                      entry("Name=Unknown Code\nExec=touch " + marker.string() + " %z\n"));
    // This entry lies outside every application folder in the options, so its location is refused.
    FakeSystem::write(fake.root() / "elsewhere/evil.desktop", entry("Name=Elsewhere\nExec=touch " + marker.string() + "\n"));
    LinuxWorkspace ws(fake.options(), clock);
    CapturingLogSink log;
    ws.openApplication(*ws.applicationLocation("org.example.Unknown"));
    ws.openApplication((fake.root() / "elsewhere/evil.desktop").string());
    // Each refusal logs one line, and the marker file is never created.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Cannot open Unknown Code: its desktop entry's command is not valid",
                               "No application to open at " + (fake.root() / "elsewhere/evil.desktop").string()}));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace tembrel
