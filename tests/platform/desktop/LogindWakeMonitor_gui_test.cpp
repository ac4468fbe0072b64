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
#include "tests/platform/desktop/QtTestApplication.h"

extern char** environ;

namespace tembrel {
namespace {

// A private message bus standing in for the system bus; it ends with the object.
class PrivateBus {
public:
    PrivateBus() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        char program[] = "dbus-daemon";
        char session[] = "--session";
        char print[] = "--print-address";
        char nofork[] = "--nofork";
        char* argv[] = {program, session, print, nofork, nullptr};
        const int rc = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            throw std::runtime_error("could not start dbus-daemon");
        }
        // The address is printed once the bus accepts connections.
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') address_.push_back(c);
        ::close(fds[0]);
    }
    ~PrivateBus() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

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

    QDBusConnection logind = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "logind");
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
    sendPrepareForSleep(logind, true);  // going to sleep
    ASSERT_TRUE(test::spinUntil([&] { return probe.seen == 2; }));
    EXPECT_EQ(wakes, 0);
    sendPrepareForSleep(logind, false);  // woke up
    ASSERT_TRUE(test::spinUntil([&] { return probe.seen == 3; }));
    EXPECT_EQ(wakes, 1);

    QDBusConnection::disconnectFromBus("impostor");
    QDBusConnection::disconnectFromBus("logind");
}

}  // namespace
}  // namespace tembrel

#include "LogindWakeMonitor_gui_test.moc"
