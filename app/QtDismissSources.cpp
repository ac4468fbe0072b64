/*
 * Delivers desktop events that dismiss the popover to handlers installed through monitors. The X11
 * kinds keep their handlers in lists inside a shared Watchers, and every add or remove recomputes
 * which X11 events the watcher selects. Button presses are therefore selected only while a click
 * handler exists, and root properties only while a desktop or activation handler exists. Monitors
 * hold the Watchers weakly, so one destroyed after the sources changes nothing. The
 * application-inactive watch is a Qt signal connection that its monitor disconnects.
 */
#include "app/QtDismissSources.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>
#include <list>

#include "platform/desktop/X11DesktopWatcher.h"

namespace tembrel {

// The installed handlers of each kind; the X selection is on only while one is.
struct QtDismissSources::Watchers {
    std::shared_ptr<X11DesktopWatcher> x11;
    std::list<std::function<void(QPoint)>> clicks;
    std::list<std::function<void()>> desktops;
    std::list<std::function<void(std::optional<std::int64_t>)>> activations;

    // Runs after every insert and erase. Desktop and activation handlers share the root-property
    // selection, so it stays on while either list has an entry.
    void select() {
        if (!x11) return;
        x11->watchButtons(!clicks.empty());
        x11->watchRootProperties(!desktops.empty() || !activations.empty());
    }
};

namespace {

// Removes its entry from a handler list when destroyed.
template <class List>
class ListMonitor final : public DismissMonitor {
public:
    // entry stays valid while other handlers are added or removed, because std::list iterators are
    // stable under those operations.
    ListMonitor(std::weak_ptr<QtDismissSources::Watchers> watchers, List QtDismissSources::Watchers::*list,
                typename List::iterator entry)
        : watchers_(std::move(watchers)), list_(list), entry_(entry) {}
    ~ListMonitor() override {
        // When the sources are already gone the lock fails and nothing is erased or reselected.
        if (auto w = watchers_.lock()) {
            ((*w).*list_).erase(entry_);
            w->select();
        }
    }

private:
    std::weak_ptr<QtDismissSources::Watchers> watchers_;
    List QtDismissSources::Watchers::*list_;
    typename List::iterator entry_;
};

class ConnectionMonitor final : public DismissMonitor {
public:
    explicit ConnectionMonitor(QMetaObject::Connection connection) : connection_(connection) {}
    ~ConnectionMonitor() override { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};

// Whether a global position lies in one of our own shown windows (the popover, the tray's XEmbed window).
bool insideOwnWindow(QPoint position) {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->geometry().contains(position)) return true;
    return false;
}

template <class List, class Handler>
std::unique_ptr<DismissMonitor> add(const std::shared_ptr<QtDismissSources::Watchers>& watchers,
                                    List QtDismissSources::Watchers::*list, Handler handler) {
    // Appending at the end makes handlers run in the order they were installed.
    auto entry = ((*watchers).*list).insert(((*watchers).*list).end(), std::move(handler));
    watchers->select();
    return std::make_unique<ListMonitor<List>>(watchers, list, entry);
}

// Handlers may remove monitors (and so list entries) while they run: call copies.
template <class List, class... Args>
void callAll(const List& list, Args... args) {
    // A handler that destroys a monitor erases from the original list, not from this copy, so a
    // handler removed during the loop can still be called once.
    const List copy = list;
    for (const auto& handler : copy) handler(args...);
}

}  // namespace

QtDismissSources::QtDismissSources(std::shared_ptr<X11DesktopWatcher> watcher)
    : watchers_(std::make_shared<Watchers>()) {
    watchers_->x11 = std::move(watcher);
    if (!watchers_->x11) return;
    std::weak_ptr<Watchers> weak = watchers_;
    // Each callback holds only a weak pointer, so once the Watchers are freed, events reaching the
    // watcher do nothing.
    watchers_->x11->onButtonPress = [weak](QPoint position) {
        auto w = weak.lock();
        // A press inside one of our own visible windows, such as the popover itself, is not
        // reported as a click outside.
        if (!w || insideOwnWindow(position)) return;
        callAll(w->clicks, position);
    };
    watchers_->x11->onCurrentDesktopChanged = [weak] {
        if (auto w = weak.lock()) callAll(w->desktops);
    };
    watchers_->x11->onActiveWindowChanged = [weak](std::optional<std::int64_t> pid) {
        if (auto w = weak.lock()) callAll(w->activations, pid);
    };
}

QtDismissSources::~QtDismissSources() {
    // Both selections are turned off even if monitors remain. Those monitors later find the
    // Watchers gone and do nothing.
    if (watchers_->x11) {
        watchers_->x11->watchButtons(false);
        watchers_->x11->watchRootProperties(false);
    }
}

std::unique_ptr<DismissMonitor> QtDismissSources::watchClicksOutside(std::function<void(QPoint)> onClick) {
    if (!watchers_->x11) {
        // No global view of the mouse: a click elsewhere shows as losing the active state.
        return watchApplicationInactive([onClick] { onClick(QCursor::pos()); });
    }
    return add(watchers_, &Watchers::clicks, std::move(onClick));
}

std::unique_ptr<DismissMonitor> QtDismissSources::watchApplicationInactive(std::function<void()> onInactive) {
    // Using qGuiApp as the context keeps the connection until it is disconnected or the
    // application object is destroyed. Every state other than Qt::ApplicationActive counts as
    // inactive.
    auto connection = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                                       [onInactive](Qt::ApplicationState state) {
                                           if (state != Qt::ApplicationActive) onInactive();
                                       });
    return std::make_unique<ConnectionMonitor>(connection);
}

std::unique_ptr<DismissMonitor> QtDismissSources::watchDesktopChanges(std::function<void()> onChange) {
    return add(watchers_, &Watchers::desktops, std::move(onChange));
}

std::unique_ptr<DismissMonitor> QtDismissSources::watchWindowActivations(
    std::function<void(std::optional<std::int64_t> pid)> onActivated) {
    return add(watchers_, &Watchers::activations, std::move(onActivated));
}

}  // namespace tembrel
