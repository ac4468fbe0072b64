/*
 * Subscribes on the system bus to logind's PrepareForSleep signal and sends didWake on resume;
 * without a bus or subscription it only logs.
 */
#include "platform/desktop/LogindWakeMonitor.h"

#include <QDBusConnection>

#include "platform/core/Log.h"

namespace tembrel {

LogindWakeMonitor::LogindWakeMonitor(PassthroughSubject<Void>& didWake, QObject* parent)
    : QObject(parent), didWake_(didWake) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        connected_ = bus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                                 SLOT(prepareForSleep(bool)));
    }
    if (!connected_) logLine("Tembrel: no system bus; taps are not rebuilt after sleep");
}

void LogindWakeMonitor::prepareForSleep(bool goingToSleep) {
    // The signal carries true before sleeping and false after waking; only waking is forwarded.
    if (!goingToSleep) didWake_.send();
}

}  // namespace tembrel
