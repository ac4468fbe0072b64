#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"

// Xlib last: its macros (None, Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tembrel {
namespace {

namespace fs = std::filesystem;

// A child process with its own environment, killed and reaped at the end.
class Child {
public:
    Child(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A rectangle in root coordinates.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool embedded = false;  // inside another program's window (the tray's)
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// Watches the X server: every window's map, unmap and reparenting wakes the
// waits, which then look at the window tree again.
class Desktop {
public:
    explicit Desktop(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        // Windows come and go while the tree is walked; such errors are expected here.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (display_) watch(DefaultRootWindow(display_));
    }
    ~Desktop() {
        if (display_) XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }

    // Waits on the X connection until found() gives a value; nothing after the limit.
    std::optional<Box> waitFor(const std::function<std::optional<Box>()>& found, int limitMs = 15000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            drain();
            if (auto box = found()) return box;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

    // Our program's mapped windows (WM_CLASS "tembrel"), in root coordinates.
    std::vector<Box> programWindows() {
        std::vector<Box> boxes;
        collect(DefaultRootWindow(display_), boxes);
        return boxes;
    }

    void click(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }

private:
    void watch(Window window) {
        XSelectInput(display_, window, SubstructureNotifyMask);
        XFlush(display_);
    }
    void drain() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // New windows (the tray's, the popover's) report their own children too.
            if (event.type == CreateNotify) watch(event.xcreatewindow.window);
            if (event.type == ReparentNotify) watch(event.xreparent.window);
        }
    }
    void collect(Window window, std::vector<Box>& boxes) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            XClassHint hint{};
            if (XGetClassHint(display_, children[i], &hint)) {
                const bool ours = hint.res_name && std::strcmp(hint.res_name, "tembrel") == 0;
                XFree(hint.res_name);
                XFree(hint.res_class);
                if (ours) {
                    int x = 0, y = 0;
                    Window child = 0;
                    XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0, &x, &y, &child);
                    boxes.push_back({x, y, attributes.width, attributes.height, window != DefaultRootWindow(display_)});
                }
            }
            collect(children[i], boxes);
        }
        if (children) XFree(children);
    }

    Display* display_;
};

std::optional<Box> trayIcon(Desktop& desktop) {
    for (const Box& b : desktop.programWindows())
        if (b.embedded && b.width <= 64 && b.height <= 64) return b;
    return std::nullopt;
}

std::optional<Box> popover(Desktop& desktop) {
    for (const Box& b : desktop.programWindows())
        if (b.width == 360 && b.height > 200) return b;
    return std::nullopt;
}

TEST(TrayPopover, TheIconAppearsAClickOpensThePopoverBelowItAndAClickElsewhereClosesIt) {
    test::XvfbServer xvfb(1280, 800);
    test::TemporaryDirectory tmp;
    fs::create_directories(tmp.path() / "config" / "tembrel");
    fs::create_directories(tmp.path() / "runtime");
    fs::permissions(tmp.path() / "runtime", fs::perms::owner_all);
    std::ofstream(tmp.path() / "config" / "tembrel" / "preferences.json")
        << R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar"})";
    const std::vector<std::string> environment = {
        "DISPLAY=" + xvfb.display(), "HOME=" + tmp.path().string(),
        "XDG_CONFIG_HOME=" + (tmp.path() / "config").string(), "XDG_RUNTIME_DIR=" + (tmp.path() / "runtime").string(),
        "PATH=/usr/bin:/bin"};

    Desktop desktop(xvfb.display());
    ASSERT_TRUE(desktop.connected());
    // A small XEmbed tray along the top edge; it needs no window manager.
    Child tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height",
                "24"},
               environment);
    ASSERT_TRUE(tray.started());
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tembrel";
    Child tembrel({program.string(), "--demo"}, environment);
    ASSERT_TRUE(tembrel.started());

    const std::optional<Box> icon = desktop.waitFor([&] { return trayIcon(desktop); });
    ASSERT_TRUE(icon) << "the tray icon never appeared";
    EXPECT_FALSE(popover(desktop));
    EXPECT_GE(icon->x, 1280 - 200) << "inside the tray at the top right";

    desktop.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    const std::optional<Box> open = desktop.waitFor([&] { return popover(desktop); });
    ASSERT_TRUE(open) << "no popover after clicking the icon";
    // Below the icon, overlapping it horizontally, and on the screen.
    EXPECT_GE(open->y, icon->bottom());
    EXPECT_LE(open->y, icon->bottom() + 16);
    EXPECT_LT(open->x, icon->right());
    EXPECT_GT(open->right(), icon->x);
    EXPECT_GE(open->x, 0);
    EXPECT_LE(open->right(), 1280);
    EXPECT_LE(open->bottom(), 800);

    // A click on the empty desktop closes it.
    desktop.click(200, 600);
    EXPECT_TRUE(desktop.waitFor([&]() -> std::optional<Box> {
        if (popover(desktop)) return std::nullopt;
        return Box{};
    })) << "the popover stayed open after a click elsewhere";

    // The icon opens it again.
    desktop.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    EXPECT_TRUE(desktop.waitFor([&] { return popover(desktop); }));
}

}  // namespace
}  // namespace tembrel
