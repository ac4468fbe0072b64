#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/FileEvents.h"
#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"
#include "tests/app/ProgramRun.h"

namespace tembrel {
namespace {

using test::ProgramRun;
using namespace std::chrono_literals;

// A private home: configuration, runtime folder; no session bus.
struct FirstRunTest : ::testing::Test {
    FirstRunTest() {
        std::filesystem::create_directory(tmp.path() / "runtime");
        ::chmod((tmp.path() / "runtime").c_str(), 0700);
        environment = {{"HOME", tmp.path().string()},
                       {"XDG_CONFIG_HOME", (tmp.path() / "config").string()},
                       {"XDG_RUNTIME_DIR", (tmp.path() / "runtime").string()},
                       {"PATH", "/usr/bin:/bin"}};
    }
    test::TemporaryDirectory tmp;
    std::map<std::string, std::string> environment;
};

// Runs a command and gives back what it printed; nullopt when it failed.
std::optional<std::string> output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
    return ::pclose(pipe) == 0 ? std::optional<std::string>(text) : std::nullopt;
}

// Where a window is on the screen, from xdotool.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

class Desktop {
public:
    explicit Desktop(std::string display) : display_(std::move(display)) {}

    // Waits (xdotool's own wait, bounded) for a shown window with exactly this
    // title and tells where it is.
    std::optional<WindowPlace> waitForWindow(const std::string& title) const {
        const auto id = output(prefix() + "timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "$'");
        if (!id || id->empty()) return std::nullopt;
        const std::string first = id->substr(0, id->find('\n'));
        const auto shell = output(prefix() + "xdotool getwindowgeometry --shell " + first);
        if (!shell) return std::nullopt;
        WindowPlace place;
        std::istringstream lines(*shell);
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::stoi(line.substr(eq + 1));
            if (key == "X") place.x = value;
            if (key == "Y") place.y = value;
            if (key == "WIDTH") place.width = value;
            if (key == "HEIGHT") place.height = value;
        }
        return place;
    }
    // Asks the shown window with this title to close, as its close button does.
    bool close(const std::string& title) const;
    bool hasShownWindow(const std::string& title) const {
        const auto id = output(prefix() + "xdotool search --onlyvisible --name '^" + title + "$'");
        return id && !id->empty();
    }
    // Waits (bounded) until no shown window has this title.
    bool waitUntilHidden(const std::string& title) const {
        for (int i = 0; i < 200; ++i) {
            if (!hasShownWindow(title)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool click(int x, int y) const {
        return output(prefix() + "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                      " click 1")
            .has_value();
    }

private:
    std::string prefix() const { return "DISPLAY=" + display_ + " "; }
    std::string display_;
};

// Points on the 480 × 640 setup view, from its top-left corner; the window's
// menu bar sits above the view.
constexpr int setupViewHeight = 640;
constexpr std::pair<int, int> mainButton{432, 600};
constexpr std::pair<int, int> traySegment{329, 139};

nlohmann::json storedPreferences(const std::filesystem::path& file) {
    const FileReading reading = readWholeFile(file);
    if (reading.status != FileReading::Status::ok) return {};
    return nlohmann::json::parse(reading.bytes, nullptr, false);
}

TEST_F(FirstRunTest, ANewUserStepsThroughTheSetupAndTheNextStartGoesToTheMixer) {
    test::XvfbServer xvfb;
    environment["DISPLAY"] = xvfb.display();
    const Desktop desktop(xvfb.display());
    // An empty configuration folder: nothing stored yet.
    const auto folder = tmp.path() / "config" / "tembrel";
    std::filesystem::create_directories(folder);
    const auto preferences = folder / "preferences.json";

    {
        ProgramRun first({"--demo"}, environment);
        ASSERT_TRUE(first.waitForLine("Tembrel: started")) << first.all();
        // Launching shows the setup before it says it started.
        EXPECT_TRUE(desktop.hasShownWindow("Tembrel Setup"));
        const auto setup = desktop.waitForWindow("Tembrel Setup");
        ASSERT_TRUE(setup) << first.all();
        EXPECT_EQ(setup->width, 480);
        const int left = setup->x;
        const int top = setup->y + setup->height - setupViewHeight;
        const auto at = [&](std::pair<int, int> point) { return desktop.click(left + point.first, top + point.second); };

        // Welcome → permissions → features, where the tray is chosen; then
        // personalize → ready → "Start Using Tembrel".
        ASSERT_TRUE(at(mainButton));
        ASSERT_TRUE(at(mainButton));
        ASSERT_TRUE(at(traySegment));
        ASSERT_TRUE(test::waitForFile(
            preferences, [](const std::string& text) { return text.find("\"menuBar\"") != std::string::npos; }, 20s))
            << "the tray choice was not stored at once\n"
            << first.all();
        EXPECT_FALSE(storedPreferences(preferences).contains("Tembrel.setupComplete"));
        ASSERT_TRUE(at(mainButton));
        ASSERT_TRUE(at(mainButton));
        ASSERT_TRUE(at(mainButton));
        ASSERT_TRUE(test::waitForFile(
            preferences,
            [](const std::string& text) { return text.find("Tembrel.setupComplete") != std::string::npos; }, 20s))
            << first.all();
        const nlohmann::json stored = storedPreferences(preferences);
        EXPECT_EQ(stored.value("Tembrel.setupComplete", false), true) << stored.dump();
        EXPECT_EQ(stored.value("Tembrel.displayMode", ""), "menuBar") << stored.dump();
        // Finishing applies the mode: without a tray here, the mixer's window.
        EXPECT_TRUE(desktop.waitForWindow("Tembrel")) << first.all();
        EXPECT_FALSE(desktop.hasShownWindow("Tembrel Setup"));

        first.signal(SIGTERM);
        EXPECT_EQ(first.wait(), 0) << first.all();
    }

    ProgramRun second({"--demo"}, environment);
    ASSERT_TRUE(second.waitForLine("Tembrel: started")) << second.all();
    EXPECT_FALSE(desktop.hasShownWindow("Tembrel Setup"));
    // Tray mode, but no tray on this display: the mixer shows in its window.
    EXPECT_TRUE(desktop.waitForWindow("Tembrel")) << second.all();
    EXPECT_FALSE(desktop.hasShownWindow("Tembrel Setup"));
    EXPECT_EQ(storedPreferences(preferences).value("Tembrel.setupComplete", false), true);
    second.signal(SIGTERM);
    EXPECT_EQ(second.wait(), 0) << second.all();
}

// With the setup unfinished, closing its window leaves no window, tray icon
// or taskbar entry: a second start is the way back, and brings the setup.
TEST_F(FirstRunTest, ASecondStartBringsBackTheSetupClosedBeforeItWasFinished) {
    test::XvfbServer xvfb;
    environment["DISPLAY"] = xvfb.display();
    const Desktop desktop(xvfb.display());
    const auto folder = tmp.path() / "config" / "tembrel";
    std::filesystem::create_directories(folder);
    // The tray was chosen in an earlier run's setup, which was never finished.
    std::ofstream(folder / "preferences.json") << R"({"Tembrel.displayMode": "menuBar"})";

    ProgramRun first({"--demo"}, environment);
    ASSERT_TRUE(first.waitForLine("Tembrel: started")) << first.all();
    ASSERT_TRUE(desktop.waitForWindow("Tembrel Setup")) << first.all();
    ASSERT_TRUE(desktop.close("Tembrel Setup"));
    ASSERT_TRUE(desktop.waitUntilHidden("Tembrel Setup")) << first.all();

    ProgramRun second({"--demo"}, environment);
    EXPECT_EQ(second.wait(), 0) << second.all();
    EXPECT_TRUE(desktop.waitForWindow("Tembrel Setup")) << "the second start showed nothing\n" << first.all();
    EXPECT_FALSE(desktop.hasShownWindow("Tembrel"));
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.all();
}

}  // namespace
}  // namespace tembrel

// At the end: Xlib's macros (None, Status, Bool) would break the code above.
#include <X11/Xlib.h>

namespace tembrel {
namespace {

bool Desktop::close(const std::string& title) const {
    const auto id = output(prefix() + "xdotool search --onlyvisible --name '^" + title + "$'");
    if (!id || id->empty()) return false;
    Display* display = XOpenDisplay(display_.c_str());
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(id->substr(0, id->find('\n')));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

}  // namespace
}  // namespace tembrel
