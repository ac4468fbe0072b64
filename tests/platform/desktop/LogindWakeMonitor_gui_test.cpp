#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <string>

#include "platform/desktop/LogindWakeMonitor.h"
#include "support/PrivateSessionBus.h"
#include "tests/platform/desktop/QtTestApplication.h"

extern char** environ;

namespace tembrel {
namespace {

// A private message bus stands in for the system bus.
using PrivateBus = test::PrivateSessionBus;

// Counts every PrepareForSleep on the monitor's connection, whoever sent it.
class SignalProbe : public QObject {
    Q_OBJECT

public:
    int seen = 0;

public Q_SLOTS:
    void prepareForSleep(bool) { ++seen; }
};

void sendPrepareForSleep(QDBusConnection& connection, bool goingToSleep) {
    QDBusMessage message = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                      "PrepareForSleep");
    message << goingToSleep;
    connection.send(message);
}

TEST(LogindWakeMonitor, OnlyLogindWakingUpCountsAsAWake) {
    test::qtApplication();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    // Read by Qt when the system bus is first used (each test runs in a process of its own).
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);

    // logind owns its name before the program starts, as on a real system: Qt learns a
    // sender's owner when it connects, and an owner that changes later is learnt on a
    // queued turn, which a signal read in the same batch can overtake.
    QDBusConnection logind = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "logind");
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));

    PassthroughSubject<Void> didWake;
    int wakes = 0;
    Cancellable watch = didWake.sink([&] { ++wakes; });
    LogindWakeMonitor monitor(didWake);
    ASSERT_TRUE(monitor.isConnected());
    SignalProbe probe;
    ASSERT_TRUE(QDBusConnection::systemBus().connect("", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                     "PrepareForSleep", &probe, SLOT(prepareForSleep(bool))));

    // Another program on the bus sends the same signal: ignored.
    QDBusConnection impostor = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "impostor");
    ASSERT_TRUE(impostor.isConnected());
    sendPrepareForSleep(impostor, false);
    ASSERT_TRUE(test::spinUntil([&] { return probe.seen == 1; }));
    EXPECT_EQ(wakes, 0);

    sendPrepareForSleep(logind, true);  // going to sleep
    ASSERT_TRUE(test::spinUntil([&] { return probe.seen == 2; }));
    EXPECT_EQ(wakes, 0);
    sendPrepareForSleep(logind, false);  // woke up
    // Qt may hand a signal to the probe before the monitor, but to each in the order
    // the signals came: once the wake is counted, anything counted before it shows too.
    ASSERT_TRUE(test::spinUntil([&] { return probe.seen == 3 && wakes > 0; }));
    EXPECT_EQ(wakes, 1);

    QDBusConnection::disconnectFromBus("impostor");
    QDBusConnection::disconnectFromBus("logind");
}

}  // namespace
}  // namespace tembrel

#include "LogindWakeMonitor_gui_test.moc"
