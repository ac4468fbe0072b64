#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace tembrel::test {

// Calls a method without blocking this thread, which may be the one that
// answers it, and runs Qt's events until the reply is in. The deadline guards
// against a hang; an unanswered call comes back as an error.
inline QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call, int limitMs = 5000) {
    QDBusPendingCall pending = connection.asyncCall(call, limitMs);
    QDBusPendingCallWatcher watcher(pending);
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(limitMs + 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return pending.reply();
}

inline QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                               const QString& member, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
    call.setArguments(arguments);
    return call;
}

}  // namespace tembrel::test
