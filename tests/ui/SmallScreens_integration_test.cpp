// The setup, the main window and the shortcut editor on screens of several
// sizes and scales, each on its own X server with a window manager: where a
// window lies is read from the X server (the window manager's frame around
// it), not from what the program asked for.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "support/ForkedChild.h"
#include "support/WindowManager.h"
#include "support/XvfbServer.h"
#include "tests/app/DelegateRig.h"
#include "tests/app/WidgetShell.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/setup/SetupPieces.h"
#include <QPushButton>
#include "ui/common/FittingScrollArea.h"
#include "ui/setup/SetupView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shortcuts/ShortcutsView.h"
#include "ui/windows/QtAuxiliaryWindow.h"
#include "ui/windows/SetupWindow.h"
#include "ui/windows/ShortcutsWindow.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tembrel {
namespace {

struct NoTray final : StatusItemProvider {
    bool isAvailable() const override { return false; }
    std::unique_ptr<StatusItem> makeStatusItem() override { return nullptr; }
};

std::string text(const QRect& r) {
    std::ostringstream out;
    out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
    return out.str();
}

// What the X server says, in its own pixels.
class XServer {
public:
    XServer() : display_(XOpenDisplay(nullptr)) {}
    ~XServer() {
        if (display_) XCloseDisplay(display_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The free area the window manager announces for the first desktop.
    QRect workArea() const {
        const std::vector<long> area = cardinals(DefaultRootWindow(display_), "_NET_WORKAREA");
        if (area.size() < 4) return {};
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    }
    // The window itself on the screen, and with the window manager's frame;
    // empty until the window manager has framed it and it is shown.
    QRect client(Window window) const {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) return {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    }
    QRect frame(Window window) const {
        const QRect inner = client(window);
        const std::vector<long> extents = cardinals(window, "_NET_FRAME_EXTENTS");
        if (inner.isEmpty() || extents.size() < 4) return {};
        return inner.adjusted(int(-extents[0]), int(-extents[2]), int(extents[1]), int(extents[3]));
    }
    bool ok() const { return display_ != nullptr; }

private:
    std::vector<long> cardinals(Window window, const char* name) const {
        XSync(display_, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 16, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        if (data) XFree(data);
        return values;
    }
    Display* display_;
};

// The program's delegate with its real windows, main menu and display modes.
struct Program {
    test::DelegateRig rig;
    test::WidgetShell widgets;

    Program() {
        rig.defaults.setText(AppDelegate::displayModeKey, "window");
        widgets.create(rig, std::make_shared<NoTray>());
        // Not set up yet: the launch shows the setup.
        rig.launch();
    }
    ~Program() {
        for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
        rig.delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void runTurns() {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        rig.vt.runUntilIdle();
    }
    static QWidget* windowOf(const std::shared_ptr<AuxiliaryWindow>& window) {
        return window ? static_cast<QtAuxiliaryWindow&>(*window).window() : nullptr;
    }
};

struct Screen {
    int width, height;
    double scale;
};

std::string describe(const Screen& s) {
    std::ostringstream out;
    out << s.width << "x" << s.height << " at scale " << s.scale;
    return out.str();
}

// Waits (a guard) until the window manager has framed the window and Qt
// knows where the X server shows it; then tells what is wrong with where it
// lies, if anything: the frame outside the free area, `control` not whole on
// the screen, or (with `designed`) a size other than the designed one.
std::string checkWindow(Program& program, const XServer& x, const char* name, QWidget* window, QWidget* control,
                        std::optional<QSize> designed) {
    if (!window) return std::string(name) + ": no window\n";
    const Window id = window->winId();
    const qreal ratio = window->devicePixelRatioF();
    auto settled = [&] {
        const QRect frame = x.frame(id);
        const QRect qtFrame = window->frameGeometry();
        return !frame.isEmpty() && std::abs(qtFrame.x() * ratio - frame.x()) <= ratio &&
               std::abs(qtFrame.y() * ratio - frame.y()) <= ratio &&
               std::abs(qtFrame.height() * ratio - frame.height()) <= ratio;
    };
    const QDeadlineTimer deadline(15000);
    while (!settled() && !deadline.hasExpired()) program.runTurns();
    // A few more turns for what the program does once the frame is known.
    for (int i = 0; i < 10; ++i) program.runTurns();
    const QRect area = x.workArea();
    const QRect frame = x.frame(id);
    std::string problems;
    if (frame.isEmpty()) return std::string(name) + ": never framed and shown\n";
    if (!area.contains(frame))
        problems += std::string(name) + ": frame " + text(frame) + " is not inside the free area " + text(area) + "\n";
    if (control) {
        // Whole in its window (not scrolled or cut away), and that part of the window on the screen.
        const QRect inWindow(control->mapTo(window, QPoint()), control->size());
        const bool whole = control->isVisible() && control->visibleRegion().boundingRect() == control->rect();
        const QRect client = x.client(id);
        const QRect onScreen(client.topLeft() + (inWindow.topLeft() * ratio), inWindow.size() * ratio);
        if (!whole || !area.contains(onScreen))
            problems += std::string(name) + ": its control at " + text(onScreen) + (whole ? "" : " (cut off)") +
                        " cannot be reached in " + text(area) + "\n";
    }
    if (designed)
        for (const FittingScrollArea* part : window->findChildren<FittingScrollArea*>())
            if (part->verticalScrollBar()->isVisible())
                problems += std::string(name) + ": scrolls where the screen has room for all of it\n";
    if (designed && x.client(id).size() != *designed * ratio)
        problems += std::string(name) + ": " + text(x.client(id)) + " instead of its designed size " +
                    std::to_string(designed->width()) + "x" + std::to_string(designed->height()) + "\n";
    return problems;
}

void saveScreen(const std::string& name) {
    const char* folder = std::getenv("TEMBREL_SCREENSHOTS");
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromUtf8(folder));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(QString::fromUtf8(folder)).filePath(QString::fromStdString(name) + ".png"));
}

// In a child process of its own (the scale is Qt's from its start): the
// setup as a first start shows it, the main window once it is finished, then
// the shortcut editor; each is checked where it lies.
std::string runOn(const Screen& screen, const std::string& display) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (screen.scale != 1) ::setenv("QT_SCALE_FACTOR", std::to_string(screen.scale).c_str(), 1);
    int argc = 1;
    char name[] = "tembrel-small-screens";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    XServer x;
    if (!x.ok()) return "no X server";
    const bool designed = screen.width == 1280 && screen.height == 800 && screen.scale == 1;
    const std::string shot = "small-screen-" + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                             "-scale" + std::to_string(int(screen.scale)) + "-";
    std::string problems;
    {
        Program program;
        auto* setup = qobject_cast<SetupWindow*>(Program::windowOf(program.rig.delegate->setupWindow()));
        if (!setup) return "the launch showed no setup";
        const int menuBar = setup->height() - setup->view()->height();
        problems += checkWindow(program, x, "setup", setup, setup->view()->mainButton(),
                                designed ? std::optional(QSize(SetupView::viewWidth, SetupView::viewHeight + menuBar))
                                         : std::nullopt);
        saveScreen(shot + "setup");
        // A page that scrolls of its own, inside the shortened window.
        setup->view()->mainButton()->click();
        problems += checkWindow(program, x, "setup at its permissions", setup, setup->view()->mainButton(),
                                std::nullopt);
        saveScreen(shot + "setup-permissions");
        // "Skip": the setup is finished and the main window comes.
        setup->view()->skipButton()->click();
        for (int i = 0; i < 5; ++i) program.runTurns();
        auto* main = dynamic_cast<MainWindow*>(program.widgets.controller->mainWindow());
        problems += checkWindow(program, x, "main window", main, nullptr,
                                designed ? std::optional(QSize(MainWindow::contentWidth, MainWindow::contentHeight))
                                         : std::nullopt);
        saveScreen(shot + "main");
        program.rig.delegate->showShortcutsWindow();
        auto* editor = qobject_cast<ShortcutsWindow*>(Program::windowOf(program.rig.delegate->shortcutsWindow()));
        problems += checkWindow(program, x, "shortcut editor", editor, editor ? editor->view()->resetButton() : nullptr,
                                designed && editor ? std::optional(editor->sizeHint()) : std::nullopt);
        saveScreen(shot + "editor");
        // Left partly off the screen, closed and opened again: back inside.
        if (editor) {
            editor->move(-200, -150);
            editor->close();
            program.rig.delegate->showShortcutsWindow();
            problems += checkWindow(program, x, "shortcut editor opened again", editor, editor->view()->resetButton(),
                                    std::nullopt);
        }
    }
    return problems;
}

TEST(SmallScreens, EveryWindowLiesInsideTheFreeAreaOfItsScreenFrameIncluded) {
    const Screen screens[] = {
        {1024, 600, 1},  // netbooks, small tablets
        {800, 480, 1},   // the common 7-inch touch display
        {1280, 800, 2},  // a small screen at double scale
        {1280, 800, 1},  // room for everything: the designed sizes
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(describe(screen));
        test::XvfbServer xvfb(screen.width, screen.height);
        test::WindowManager wm(xvfb.display());
        test::ForkedChild child([&] { return runOn(screen, xvfb.display()); });
        const std::string problems = child.wait();
        EXPECT_EQ(problems, "") << describe(screen);
    }
}

}  // namespace
}  // namespace tembrel
