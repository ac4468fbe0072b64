#include "app/Program.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppComponents.h"
#include "app/AppDelegate.h"
#include "app/DeferredDisplayViews.h"
#include "app/DisplayModeController.h"
#include "app/PlatformBackend.h"
#include "app/ProgramOptions.h"
#include "app/QtApplicationShell.h"
#include "app/QtDismissSources.h"
#include "app/RecordingShellParts.h"
#include "app/ScrollingStatusItemProvider.h"
#include "app/ShellInputParts.h"
#include "app/appearance/AppIconManager.h"
#include "app/hud/QtVolumeHUDPanel.h"
#include "app/appearance/AppImages.h"
#include "app/appearance/MenuBarIconStyleStore.h"
#include "app/appearance/QtApplicationIcon.h"
#include "app/shortcuts/HotKeyManager.h"
#include "app/system/UpdaterManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/LogindWakeMonitor.h"
#include "platform/desktop/PosixSignalBridge.h"
#include "platform/desktop/PreferredStatusItemProvider.h"
#include "platform/desktop/QtTrayStatusItem.h"
#include "platform/desktop/QtRunLoopHost.h"
#include "platform/desktop/RunLoopModeTracker.h"
#include "platform/desktop/SingleInstanceChannel.h"
#include "platform/desktop/StatusNotifierStatusItem.h"
#include "platform/desktop/X11DesktopWatcher.h"
#include "platform/input/x11/X11HotKeyService.h"
#include "platform/input/x11/X11ListenEventAccess.h"
#include "platform/input/x11/X11MediaKeyEventSource.h"
#include "platform/prefs/PreferencesFolder.h"
#include "platform/system/AutostartLoginItemService.h"
#include "platform/system/ProgramCommand.h"

namespace tembrel {

namespace {

constexpr const char* applicationId = "tembrel";

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Without any display the engine still runs (and can be stopped cleanly);
// windows and the tray icon are drawn off screen.
void chooseOffscreenWithoutDisplay() {
    if (environmentSet("QT_QPA_PLATFORM") || environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY")) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    logLine("Tembrel: no display found; running without visible windows");
}

std::shared_ptr<LoginItemService> makeLoginItemService() {
    std::vector<std::string> command = currentProgramCommand();
    // Started at login without this run's options.
    if (command.size() > 1) command.resize(1);
    if (command.empty()) command = {applicationId};
    const auto folder = AutostartLoginItemService::defaultFolder();
    return std::make_shared<AutostartLoginItemService>(folder.value_or(std::filesystem::path{}), applicationId,
                                                       std::move(command));
}

Preferences& makePreferences(RunLoop& loop) {
    // Written on the loop's next turn; the termination order flushes what is left.
    if (const auto folder = preferencesFolder()) return *new Preferences(*folder, loop);
    logLine("Tembrel: no home folder; preferences are kept for this run only");
    return *new Preferences();
}

// Reaches a running instance, or becomes the one later starts reach. Returns
// the exit status when this start should end here.
std::optional<int> handOverToRunningInstance(SingleInstanceChannel& instance) {
    using Start = SingleInstanceChannel::Start;
    switch (instance.start()) {
        case Start::running:
        case Start::unguarded:
            return std::nullopt;
        case Start::broughtForward:
            logLine("Tembrel: already running; brought the running one forward");
            return 0;
        case Start::unresponsive:
            // Never two at once: both would tap the same applications.
            logLine("Tembrel: another instance is running but does not answer; not starting a second one");
            return 1;
    }
    return std::nullopt;
}

// Desktop icons (the applications' own) are looked up in the XDG icon folders;
// Qt outside a full desktop session knows none of them.
void addIconThemeSearchPaths() {
    QStringList paths = QIcon::themeSearchPaths();
    const char* home = std::getenv("HOME");
    if (home && *home) paths << QString::fromLocal8Bit(home) + QStringLiteral("/.local/share/icons");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const QString dirs = dataDirs && *dataDirs ? QString::fromLocal8Bit(dataDirs) : QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) paths << dir + QStringLiteral("/icons");
    paths << QStringLiteral("/usr/share/pixmaps");
    paths.removeDuplicates();
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

// The window or the tray icon with its popover, shown with the views once they exist.
struct DisplayWiring {
    std::shared_ptr<DeferredDisplayViews> views = std::make_shared<DeferredDisplayViews>();
    std::shared_ptr<QtApplicationShell> application = std::make_shared<QtApplicationShell>();
    std::shared_ptr<std::weak_ptr<AppDelegate>> delegate = std::make_shared<std::weak_ptr<AppDelegate>>();
    std::shared_ptr<DisplayModeController> controller;

    DisplayWiring(RunLoop& loop, std::shared_ptr<StatusItemProvider> statusItems) {
        std::shared_ptr<X11DesktopWatcher> watcher;
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) watcher = X11DesktopWatcher::open();
        auto slot = delegate;
        DisplayModeController::Parts parts{views, application, std::move(statusItems),
                                           std::make_shared<QtDismissSources>(std::move(watcher)), [slot] {
                                               auto d = slot->lock();
                                               return d ? d->menuBarIconStyleStore()->style().value()
                                                        : MenuBarIconStyle::branded;
                                           }};
        controller = DisplayModeController::create(std::move(parts), loop);
    }
};

// Program-lifetime objects: made once, never destroyed (nothing may run their
// destructors while Qt or the audio threads could still reach them). Held here
// so that leak checkers see them as live.
struct ProgramLifetime {
    SingleInstanceChannel* instance = nullptr;
    DisplayWiring* display = nullptr;
    AppComponents* components = nullptr;
    PlatformBackend* backend = nullptr;
    std::shared_ptr<AppDelegate>* delegate = nullptr;
};
ProgramLifetime programLifetime;

}  // namespace

int runProgram(int argc, char** argv, const ProgramViews& views) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<ProgramOptions> options = ProgramOptions::parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "tembrel: %s\n\n%s", error.c_str(), ProgramOptions::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(ProgramOptions::usage(), stdout);
        return 0;
    }

    chooseOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    QApplication::setApplicationName(applicationId);
    QApplication::setQuitOnLastWindowClosed(false);
    addIconThemeSearchPaths();

    // A second start brings the running one forward and ends.
    std::string refused;
    const std::optional<std::string> socketPath = SingleInstanceChannel::socketPathForThisUser(&refused);
    std::unique_ptr<SingleInstanceChannel> channel;
    if (socketPath) channel = std::make_unique<SingleInstanceChannel>(QString::fromStdString(*socketPath));
    // Runs all the same: refusing to start would let another user keep us from running at all.
    if (!channel)
        logLine("Tembrel: no private runtime folder (" + refused + "); a second start will not find this one");
    if (channel) {
        if (const std::optional<int> status = handOverToRunningInstance(*channel)) return *status;
    }
    // From here on this process is the running one; its channel stays for good.
    auto* instance = programLifetime.instance = channel.release();

    // Everything below lives as long as the process and is never destroyed:
    // views and delayed work may reach it until the very end.
    auto* clock = new SteadyClock();
    auto* loop = new RunLoop(*clock);
    RunLoop::setMain(loop);
    new QtRunLoopHost(*loop, &application);
    application.installEventFilter(new RunLoopModeTracker(*loop, &application));

    // Before any tap exists: a signal that arrives while launching is read once
    // the event loop runs, and still ends the program through the termination order.
    // exit, not quit: quit asks the windows first, and the main window only hides.
    new PosixSignalBridge({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::exit(0); }, &application);

    registerAppImages();
    Preferences& defaults = makePreferences(*loop);
    const PlatformBackend backend = makePlatformBackend(*options, *loop, static_cast<std::int32_t>(::getpid()));
    logLine(backend.description);

    auto* didWake = new PassthroughSubject<Void>();
    new LogindWakeMonitor(*didWake, &application);

    // The views are not all there yet: the parts they will provide only record that they were reached.
    auto journal = std::make_shared<CallJournal>();
    ShellParts shell = recordingShellParts(journal);
    // The HUD takes its accent from the delegate's theme once the delegate exists.
    auto iconManager = std::make_shared<std::weak_ptr<AppIconManager>>();
    VolumeHUDArtwork hudArtwork = views.hudArtwork;
    hudArtwork.themeColor = [iconManager] {
        if (auto manager = iconManager->lock()) {
            const ThemeAccentColor c = accentColor(manager->currentTheme().value());
            return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue));
        }
        return QGuiApplication::palette().color(QPalette::Highlight);
    };
    if (views.fillShellParts) {
        const PermissionSources permissions{backend.captureAccess, std::make_shared<X11ListenEventAccess>()};
        views.fillShellParts(shell, permissions);
    }
    auto inputParts = std::make_shared<ShellInputParts>(
        VolumeHUD::create(*loop, [hudArtwork] { return std::make_unique<QtVolumeHUDPanel>(hudArtwork); }));
    shell.inputActions = inputParts;
    shell.scrollMonitors = inputParts;
    shell.makeMediaKeyMonitor = [] {
        return std::make_shared<MediaKeyMonitor>(std::make_shared<X11MediaKeyEventSource>());
    };
    std::shared_ptr<HotKeyService> hotKeyService = X11HotKeyService::createForApplication();
    AppServices::Makers serviceMakers{
        [&defaults, hotKeyService] { return std::make_shared<HotKeyManager>(defaults, hotKeyService); },
        [] { return std::make_shared<UpdaterManager>(); }};
    // The tray icon: our own StatusNotifierItem where a watcher is on the
    // session bus (it hears scrolling), else Qt's. Scrolling over it reaches
    // the output volume once the delegate exists.
    auto trayScroll = std::make_shared<ScrollingStatusItemProvider::ScrollHandler>();
    auto statusItems = std::make_shared<ScrollingStatusItemProvider>(
        std::make_shared<PreferredStatusItemProvider>(std::vector<std::shared_ptr<StatusItemProvider>>{
            std::make_shared<StatusNotifierStatusItemProvider>(QDBusConnection::sessionBus()),
            std::make_shared<QtTrayStatusItemProvider>()}),
        [trayScroll](const StatusItemScrollEvent& event) {
            if (*trayScroll) (*trayScroll)(event);
        });
    DisplayWiring* display = nullptr;
    if (views.makeDisplayViews) {
        display = programLifetime.display = new DisplayWiring(*loop, statusItems);
        shell.displayMode = display->controller;
    }
    AppEnvironment environment{*backend.hardware,
                               *backend.workspace,
                               defaults,
                               *loop,
                               *didWake,
                               shell,
                               std::make_shared<QtApplicationIcon>(),
                               makeLoginItemService(),
                               serviceMakers,
                               backend.responsibility};
    auto* components = programLifetime.components = new AppComponents(std::move(environment));
    // Kept with the backend, so the hardware outlives every store using it.
    programLifetime.backend = new PlatformBackend(backend);
    auto* delegate = programLifetime.delegate = new std::shared_ptr<AppDelegate>(AppDelegate::create(*components));
    if (display) {
        *display->delegate = *delegate;
        display->views->setTarget(views.makeDisplayViews(*delegate, display->application));
    }
    if (views.attach) views.attach(*delegate);
    *iconManager = (*delegate)->appIconManager();
    inputParts->bind(**delegate);
    // The scroll lives with the input parts.
    *trayScroll = ScrollingStatusItemProvider::outputVolumeScroll(
        (*delegate)->services().settings(), std::shared_ptr<StatusItemScroll>(inputParts, inputParts->scroll()));
    inputParts->setStatusButtonRect([statusItems]() -> std::optional<ScreenRect> {
        const std::optional<QRect> rect = statusItems->statusItemGeometry();
        if (!rect) return std::nullopt;
        return ScreenRect{static_cast<double>(rect->x()), static_cast<double>(rect->y()),
                          static_cast<double>(rect->width()), static_cast<double>(rect->height())};
    });
    launchAfterPendingWork(**delegate, *loop);

    if (instance) {
        instance->setReopenHandler([delegate, shell = components->environment().shell] {
            logLine("Tembrel: a second start asked for this one");
            (*delegate)->applicationShouldHandleReopen(shell.displayMode->hasVisibleWindows());
        });
    }

    logLine("Tembrel: started");
    const int status = QApplication::exec();

    const std::size_t tapped = (*delegate)->processTapManager()->taps().size();
    (*delegate)->applicationWillTerminate();
    backend.settle();
    const std::size_t left = (*delegate)->processTapManager()->taps().size();
    logLine("Tembrel: terminated; " + std::to_string(tapped) + " taps torn down, " + std::to_string(left) + " left");
    // Removes the socket file, so the next start need not clear it.
    delete instance;
    programLifetime.instance = nullptr;
    return status;
}

}  // namespace tembrel
