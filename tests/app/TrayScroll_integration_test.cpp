#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/desktop/StatusNotifierTypes.h"
#include "support/DBusCalls.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/FileEvents.h"
#include "support/PrivateSessionBus.h"
#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"

// Xlib last: its macros (None, Status, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tembrel {
namespace {

namespace fs = std::filesystem;

QCoreApplication& qtCore() {
    static int argc = 1;
    static char name[] = "tembrel-test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

// Runs Qt's events until done() holds or the limit (a guard, not a wait) passes.
bool spinUntil(const std::function<bool()>& done, int limitMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(5);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The program, started with its own environment, killed and reaped at the end.
class Program {
public:
    Program(const std::vector<std::string>& command, std::vector<std::string> environment) {
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The X server as the test sees it: every new or reparented window wakes the
// wait, which then looks for the program's tray icon (a small window of
// WM_CLASS "tembrel" in the tray's area at the top right).
class TrayWatch {
public:
    explicit TrayWatch(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        if (display_) watch(DefaultRootWindow(display_));
    }
    ~TrayWatch() {
        if (display_) XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }

    std::optional<Box> waitForIcon(int limitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            drain();
            if (auto box = find(DefaultRootWindow(display_))) return box;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

    // One wheel notch at a point: button 4 is up (away from the user), 5 down.
    void wheel(int x, int y, unsigned int button) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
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
            if (event.type == CreateNotify) watch(event.xcreatewindow.window);
            if (event.type == ReparentNotify) watch(event.xreparent.window);
        }
    }
    std::optional<Box> find(Window window) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return std::nullopt;
        std::optional<Box> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            XClassHint hint{};
            bool ours = false;
            if (XGetClassHint(display_, children[i], &hint)) {
                ours = hint.res_name && std::string(hint.res_name) == "tembrel";
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display_, children[i], DefaultRootWindow(display_), 0, 0, &x, &y, &child);
            // Placed: the icon is mapped a moment before the tray moves it into its area at the top right.
            if (ours && attributes.width <= 64 && attributes.height <= 64 && y < 40 && x >= 1280 - 200)
                found = Box{x, y, attributes.width, attributes.height};
            else
                found = find(children[i]);
        }
        if (children) XFree(children);
        return found;
    }

    Display* display_;
};

std::optional<double> storedGain(const std::string& text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("Tembrel.masterGain") ||
        !document["Tembrel.masterGain"].is_number())
        return std::nullopt;
    return document["Tembrel.masterGain"].get<double>();
}

// The real program in tray mode on a private session bus whose tray watcher is
// the test: it registers its own item, and the host's Scroll on that item
// changes the stored output volume.
TEST(TrayScroll, TheProgramsItemRegistersAndTheHostsScrollChangesTheOutputVolume) {
    qtCore();
    registerStatusNotifierTypes();
    test::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    const QString address = QString::fromStdString(bus.address());
    QDBusConnection watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
    QDBusConnection hostBus = QDBusConnection::connectToBus(address, QStringLiteral("host"));
    ASSERT_TRUE(watcherBus.isConnected() && hostBus.isConnected());
    test::FakeStatusNotifierWatcher watcher(watcherBus);
    ASSERT_TRUE(watcher.start());

    test::TemporaryDirectory tmp;
    fs::create_directories(tmp.path() / "config" / "tembrel");
    fs::create_directories(tmp.path() / "runtime");
    fs::permissions(tmp.path() / "runtime", fs::perms::owner_all);
    const fs::path preferences = tmp.path() / "config" / "tembrel" / "preferences.json";
    std::ofstream(preferences) << R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar",
                                      "Tembrel.scrollToAdjust": true, "Tembrel.masterGain": 0.5})";
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tembrel";
    Program tembrel({program.string(), "--demo"},
                    {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp.path() / "config").string(),
                     "XDG_RUNTIME_DIR=" + (tmp.path() / "runtime").string(), "PATH=/usr/bin:/bin",
                     "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    ASSERT_TRUE(tembrel.started());

    ASSERT_TRUE(spinUntil([&] { return !watcher.registeredItems.isEmpty(); }, 20000))
        << "the program never registered its tray icon";
    const QString service = watcher.registeredItems.last();

    // The host draws the program's image.
    const QDBusMessage icon = test::callAndWait(
        hostBus, test::methodCall(service, QStringLiteral("/StatusNotifierItem"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                  {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")}));
    ASSERT_EQ(icon.type(), QDBusMessage::ReplyMessage) << icon.errorMessage().toStdString();
    const auto pixmaps = qdbus_cast<StatusNotifierPixmaps>(
        icon.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>());
    ASSERT_FALSE(pixmaps.isEmpty());
    bool drawn = false;
    for (qsizetype i = 0; i < pixmaps.last().argb.size(); i += 4) drawn = drawn || pixmaps.last().argb[i] != 0;
    EXPECT_TRUE(drawn) << "the icon is fully transparent";

    const QDBusMessage scrolled = test::callAndWait(
        hostBus, test::methodCall(service, QStringLiteral("/StatusNotifierItem"),
                                  QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Scroll"),
                                  {120, QStringLiteral("vertical")}));
    EXPECT_EQ(scrolled.type(), QDBusMessage::ReplyMessage) << scrolled.errorMessage().toStdString();
    EXPECT_TRUE(test::waitForFile(
        preferences,
        [](const std::string& text) {
            const std::optional<double> gain = storedGain(text);
            return gain && std::fabs(*gain - 0.53) < 1e-5;
        },
        std::chrono::seconds(10)))
        << "one notch up did not store 0.53";

    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("host"));
}

// Without a watcher on the session bus the tray icon is Qt's (here in an
// XEmbed tray): the host reports no scrolling, but the wheel over the icon
// reaches the program's own scroll monitor, which finds it over the icon.
TEST(TrayScroll, InATrayWithoutAWatcherTheWheelOverQtsIconChangesTheOutputVolume) {
    test::PrivateSessionBus bus;  // no watcher on it
    ASSERT_FALSE(bus.address().empty());
    test::XvfbServer xvfb(1280, 800);
    test::TemporaryDirectory tmp;
    fs::create_directories(tmp.path() / "config" / "tembrel");
    fs::create_directories(tmp.path() / "runtime");
    fs::permissions(tmp.path() / "runtime", fs::perms::owner_all);
    const fs::path preferences = tmp.path() / "config" / "tembrel" / "preferences.json";
    std::ofstream(preferences) << R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar",
                                      "Tembrel.scrollToAdjust": true, "Tembrel.masterGain": 0.5})";
    const std::vector<std::string> environment = {
        "DISPLAY=" + xvfb.display(), "HOME=" + tmp.path().string(),
        "XDG_CONFIG_HOME=" + (tmp.path() / "config").string(), "XDG_RUNTIME_DIR=" + (tmp.path() / "runtime").string(),
        "PATH=/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=" + bus.address()};

    TrayWatch desktop(xvfb.display());
    ASSERT_TRUE(desktop.connected());
    Program tray({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                  "--height", "24"},
                 environment);
    ASSERT_TRUE(tray.started());
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tembrel";
    Program tembrel({program.string(), "--demo"}, environment);
    ASSERT_TRUE(tembrel.started());

    ASSERT_TRUE(desktop.waitForIcon(20000)) << "the tray icon never appeared in the tray";
    // The icon can be on screen a moment before the program knows where the tray put
    // it: a notch then is not over the icon yet. One notch at a time until one counts,
    // each where the icon is then.
    std::optional<double> gain;
    for (int notch = 0; notch < 10 && !(gain && *gain > 0.5 + 1e-5); ++notch) {
        const std::optional<Box> icon = desktop.waitForIcon(5000);
        ASSERT_TRUE(icon) << "the tray icon left the tray";
        desktop.wheel(icon->x + icon->width / 2, icon->y + icon->height / 2, 4);
        test::waitForFile(
            preferences,
            [&](const std::string& text) {
                gain = storedGain(text);
                return gain && *gain > 0.5 + 1e-5;
            },
            std::chrono::seconds(2));
    }
    ASSERT_TRUE(gain && *gain > 0.5 + 1e-5) << "no notch over the icon changed the stored output volume";
    // Each notch that counted raised it by 0.03.
    const double notches = (*gain - 0.5) / 0.03;
    EXPECT_NEAR(notches, std::round(notches), 1e-3) << *gain;
}

}  // namespace
}  // namespace tembrel
