/*
 * Registers itself as a virtual object at the watcher path and claims the watcher's service name
 * on the connection it was given. handleMessage accepts only RegisterStatusNotifierItem with one
 * argument. For each such call it appends the argument and the caller's bus name to the two lists
 * and sends an empty reply. start() registers both, and stop(), which the destructor also calls,
 * takes both away.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

namespace tembrel::test {

// Stands in for the tray's StatusNotifierWatcher on a connection of its own:
// records every item that registers and which connection sent it.
class FakeStatusNotifierWatcher : public QDBusVirtualObject {
public:
    explicit FakeStatusNotifierWatcher(QDBusConnection connection) : connection_(std::move(connection)) {}
    ~FakeStatusNotifierWatcher() override { stop(); }

    // Starting a running watcher changes nothing.
    bool start() {
        if (running_) return true;
        // running_ becomes true only if both registrations succeed; the service name is not
        // claimed when the object path fails.
        running_ = connection_.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this) &&
                   connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        return running_;
    }
    void stop() {
        // Runs whether or not start succeeded.
        running_ = false;
        connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    QStringList registeredItems;
    QStringList senders;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.kde.StatusNotifierWatcher") ||
            message.member() != QStringLiteral("RegisterStatusNotifierItem") || message.arguments().size() != 1)
            return false;
        registeredItems << message.arguments().first().toString();
        // The message's service is the sender's name on the bus, so tests can tell which
        // connection registered.
        senders << message.service();
        // The empty reply lets the registering call complete instead of waiting for a timeout.
        connection.send(message.createReply());
        return true;
    }

private:
    QDBusConnection connection_;
    bool running_ = false;
};

}  // namespace tembrel::test
