#pragma once

// A tray host of the test's own on a private session bus: a
// StatusNotifierWatcher that may start after the program, and the calls a
// panel makes on the program's item.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "support/DBusCalls.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/PrivateSessionBus.h"

namespace tembrel::test {

// The test's own Qt, for its bus connections.
inline QCoreApplication& qtCore() {
    static int argc = 1;
    static char name[] = "tembrel-test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

// Runs Qt's events until done() holds or the limit (a guard, not a wait) passes.
inline bool spinUntil(const std::function<bool()>& done, int limitMs) {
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

// The bus, the watcher's connection and the panel's.
struct TrayHostBus {
    TrayHostBus()
        : watcherBus(connect(QStringLiteral("watcher"))), hostBus(connect(QStringLiteral("host"))), watcher(watcherBus) {}
    ~TrayHostBus() {
        watcher.stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    }
    TrayHostBus(const TrayHostBus&) = delete;
    TrayHostBus& operator=(const TrayHostBus&) = delete;

    bool connected() const { return watcherBus.isConnected() && hostBus.isConnected(); }

    // The item registered last, once one has (empty after the limit).
    QString waitForItem(int limitMs = 20000) {
        spinUntil([&] { return !watcher.registeredItems.isEmpty(); }, limitMs);
        return watcher.registeredItems.isEmpty() ? QString() : watcher.registeredItems.last();
    }
    // A method of the item's interface, as the panel calls it; the reply once it is in.
    QDBusMessage callItem(const QString& item, const QString& method, const QVariantList& arguments) {
        return callAndWait(hostBus, methodCall(item, QStringLiteral("/StatusNotifierItem"),
                                               QStringLiteral("org.kde.StatusNotifierItem"), method, arguments));
    }
    // The icon clicked in the panel.
    QDBusMessage activate(const QString& item) { return callItem(item, QStringLiteral("Activate"), {0, 0}); }

    QDBusConnection connect(const QString& name) {
        qtCore();
        return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
    }

    PrivateSessionBus bus;  // its address goes to the program's DBUS_SESSION_BUS_ADDRESS
    QDBusConnection watcherBus;
    QDBusConnection hostBus;
    // Not started: a test starts it when the tray should come.
    test::FakeStatusNotifierWatcher watcher;
};

}  // namespace tembrel::test
