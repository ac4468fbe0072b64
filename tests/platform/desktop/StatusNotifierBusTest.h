#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <memory>

#include "tests/platform/desktop/QtTestApplication.h"
#include "tests/support/DBusCalls.h"
#include "tests/support/FakeStatusNotifierWatcher.h"
#include "tests/support/PrivateSessionBus.h"

namespace tembrel::test {

// A private session bus with three connections: the item's, the tray watcher's
// (with a stand-in watcher, not started) and the tray host's (the test, calling
// the item as a panel would).
class StatusNotifierBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApplication();
        ASSERT_FALSE(bus_.address().empty());
        const QString address = QString::fromStdString(bus_.address());
        itemBus = QDBusConnection::connectToBus(address, QStringLiteral("item"));
        watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
        hostBus = QDBusConnection::connectToBus(address, QStringLiteral("host"));
        ASSERT_TRUE(itemBus.isConnected() && watcherBus.isConnected() && hostBus.isConnected());
        watcher = std::make_unique<FakeStatusNotifierWatcher>(watcherBus);
    }
    void TearDown() override {
        watcher.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("item"));
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    }

    // A call from the host to an interface of the item's object.
    QDBusMessage callItem(const QString& service, const QString& member, const QVariantList& arguments,
                          const QString& interface = QStringLiteral("org.kde.StatusNotifierItem")) {
        return callAndWait(hostBus, methodCall(service, QStringLiteral("/StatusNotifierItem"), interface, member,
                                               arguments));
    }

    PrivateSessionBus bus_;
    QDBusConnection itemBus{QString()};
    QDBusConnection watcherBus{QString()};
    QDBusConnection hostBus{QString()};
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
};

}  // namespace tembrel::test
