#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/StatusNotifierItem.h"
#include "tests/platform/desktop/StatusNotifierBusTest.h"

namespace tembrel {
namespace {

using test::callAndWait;
using test::methodCall;

// Counts each emission of a D-Bus signal it is connected to by slot name; the moc include at the
// end of the file is what makes the count slot known to Qt's string-based connect.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int seen = 0;

public Q_SLOTS:
    void count() { ++seen; }
};

class StatusNotifierItemTest : public test::StatusNotifierBusTest {
protected:
    // Lets tests address the item as an object; the call goes to whatever unique service name that
    // item took.
    QDBusMessage callItem(const StatusNotifierItem& item, const QString& member, const QVariantList& arguments) {
        return StatusNotifierBusTest::callItem(item.serviceName(), member, arguments);
    }
    QVariantMap allProperties(const StatusNotifierItem& item) {
        // GetAll answers with one a{sv} argument, which reaches the caller as a QDBusArgument and
        // has to be demarshalled with qdbus_cast before lookups.
        const QDBusMessage reply =
            StatusNotifierBusTest::callItem(item.serviceName(), QStringLiteral("GetAll"),
                                            {QStringLiteral("org.kde.StatusNotifierItem")},
                                            QStringLiteral("org.freedesktop.DBus.Properties"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // An error reply has already failed the expectation above; returning an empty map makes
        // later lookups fail instead of reading first() of an empty list.
        if (reply.arguments().isEmpty()) return {};
        return qdbus_cast<QVariantMap>(reply.arguments().first().value<QDBusArgument>());
    }
    // True only when the bus names an owner and it is the item connection's unique name; an
    // unowned name gives an invalid reply, and so false.
    bool ownedByItem(const StatusNotifierItem& item) {
        const QDBusReply<QString> owner = hostBus.interface()->serviceOwner(item.serviceName());
        return owner.isValid() && owner.value() == itemBus.baseService();
    }

};

TEST_F(StatusNotifierItemTest, AWatcherCountsOnlyWhileItOwnsItsName) {
    // A connection that was never made counts as no watcher rather than as an error.
    EXPECT_FALSE(StatusNotifierItem::isWatcherPresent(QDBusConnection(QStringLiteral("never-connected"))));
    EXPECT_FALSE(StatusNotifierItem::isWatcherPresent(itemBus));
    ASSERT_TRUE(watcher->start());
    EXPECT_TRUE(StatusNotifierItem::isWatcherPresent(itemBus));
    watcher->stop();
    EXPECT_FALSE(StatusNotifierItem::isWatcherPresent(itemBus));
}

TEST_F(StatusNotifierItemTest, ShowingAnnouncesTheItemsOwnNameToTheWatcher) {
    ASSERT_TRUE(watcher->start());
    StatusNotifierItem item(itemBus, QStringLiteral("tembrel"), QStringLiteral("Tembrel"));
    // Constructing the item does not take its name; only show does.
    EXPECT_FALSE(ownedByItem(item));
    ASSERT_TRUE(item.show());
    // Registration reaches the watcher asynchronously, so the event loop is spun until it is
    // there.
    ASSERT_TRUE(test::spinUntil([&] { return watcher->registeredItems.size() == 1; }));
    EXPECT_EQ(watcher->registeredItems.first(), item.serviceName());
    // The recorded sender is the item connection's unique name, so the item announced itself and
    // not another connection on its behalf.
    EXPECT_EQ(watcher->senders.first(), itemBus.baseService());
    EXPECT_TRUE(item.serviceName().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
    EXPECT_TRUE(ownedByItem(item));

    // A second show changes nothing; hiding gives the name up, showing again announces again.
    EXPECT_TRUE(item.show());
    // The name is checked right after hide, with no waiting.
    item.hide();
    EXPECT_FALSE(ownedByItem(item));
    ASSERT_TRUE(item.show());
    // Worked count: one announcement from the first show, none from the repeated show, one from
    // showing again after hide, so two.
    ASSERT_TRUE(test::spinUntil([&] { return watcher->registeredItems.size() == 2; }));
    EXPECT_TRUE(ownedByItem(item));
}

TEST_F(StatusNotifierItemTest, AWatcherThatStartsLaterStillHearsOfTheItem) {
    StatusNotifierItem item(itemBus, QStringLiteral("tembrel"), QStringLiteral("Tembrel"));
    ASSERT_TRUE(item.show());  // no watcher yet: the announcement fails quietly
    // The item notices the watcher's arrival on its own and announces itself without another show.
    ASSERT_TRUE(watcher->start());
    ASSERT_TRUE(test::spinUntil([&] { return watcher->registeredItems.size() == 1; }));
    // The tray restarts.
    watcher->stop();
    // registeredItems keeps its entries across stop and start, so the announcement after the
    // restart makes the count two.
    ASSERT_TRUE(watcher->start());
    ASSERT_TRUE(test::spinUntil([&] { return watcher->registeredItems.size() == 2; }));
    EXPECT_EQ(watcher->registeredItems.last(), item.serviceName());

    // A hidden item is not announced when the tray restarts.
    item.hide();
    watcher->stop();
    // This watch sits on the item's connection, so once it fires, the same restart notice has
    // reached the item's watch on that connection.
    QDBusServiceWatcher seen(QStringLiteral("org.kde.StatusNotifierWatcher"), itemBus,
                             QDBusServiceWatcher::WatchForRegistration);
    bool back = false;
    QObject::connect(&seen, &QDBusServiceWatcher::serviceRegistered, [&] { back = true; });
    ASSERT_TRUE(watcher->start());
    // The item's own watch on this connection has seen the restart too.
    ASSERT_TRUE(test::spinUntil([&] { return back; }));
    // Shown only after the restart was seen, so this show is the only announcement that can follow
    // it.
    ASSERT_TRUE(item.show());
    // The watcher takes calls from one connection in order: once this marker
    // is answered, every announcement the item sent before it has arrived.
    const QDBusMessage marker = callAndWait(
        itemBus, methodCall(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                            QStringLiteral("org.kde.StatusNotifierWatcher"),
                            QStringLiteral("RegisterStatusNotifierItem"), {QStringLiteral("marker")}));
    ASSERT_EQ(marker.type(), QDBusMessage::ReplyMessage);
    // Worked count: the first show with no watcher adds nothing, the watcher's start adds one, the
    // restart while shown adds one, the restart while hidden adds none, and this show adds one, so
    // three; the marker registers under another name.
    EXPECT_EQ(watcher->registeredItems.count(item.serviceName()), 3) << "once per show and per restart while shown";
}

TEST_F(StatusNotifierItemTest, TwoItemsOfOneProcessTakeDifferentNames) {
    // The second item gets its own connection named "other"; TearDown only knows the fixture's
    // three connections, so the test disconnects this one itself.
    QDBusConnection otherBus = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), "other");
    StatusNotifierItem first(itemBus, QStringLiteral("tembrel"), QStringLiteral("Tembrel"));
    StatusNotifierItem second(otherBus, QStringLiteral("tembrel"), QStringLiteral("Tembrel"));
    EXPECT_NE(first.serviceName(), second.serviceName());
    EXPECT_TRUE(first.show());
    EXPECT_TRUE(second.show());
    // The second item is hidden before its connection is dropped at the end of the test.
    second.hide();
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

TEST_F(StatusNotifierItemTest, HostsReadTheItemsProperties) {
    StatusNotifierItem item(itemBus, QStringLiteral("tembrel"), QStringLiteral("Tembrel"));
    ASSERT_TRUE(item.show());
    const QVariantMap properties = allProperties(item);

    // These properties compare as plain QVariants; IconName is expected to be an empty string.
    const std::vector<std::pair<QString, QVariant>> plain = {
        {"Category", QStringLiteral("ApplicationStatus")},
        {"Id", QStringLiteral("tembrel")},
        {"Title", QStringLiteral("Tembrel")},
        {"Status", QStringLiteral("Active")},
        {"IconName", QString()},
        {"ItemIsMenu", false},
    };
    for (const auto& [name, expected] : plain) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(properties.contains(name));
        EXPECT_EQ(properties.value(name), expected);
    }
    ASSERT_TRUE(properties.contains("Menu"));
    // Menu is an object path rather than a string, so it is unwrapped before comparing.
    EXPECT_EQ(properties.value("Menu").value<QDBusObjectPath>().path(), QStringLiteral("/NO_DBUSMENU"));

    // Hosts decode these by their D-Bus signatures.
    const auto icon = properties.value("IconPixmap").value<QDBusArgument>();
    // An array of (width, height, bytes) structures, one per image size.
    EXPECT_EQ(icon.currentSignature(), QStringLiteral("a(iiay)"));
    const auto tip = properties.value("ToolTip").value<QDBusArgument>();
    EXPECT_EQ(tip.currentSignature(), QStringLiteral("(sa(iiay)ss)"));
    // The tool tip's title is the title the item was constructed with.
    const auto toolTip = qdbus_cast<StatusNotifierToolTip>(tip);
    EXPECT_EQ(toolTip.title, QStringLiteral("Tembrel"));
}

TEST_F(StatusNotifierItemTest, IconImagesReachTheHostAsNetworkOrderArgb) {
    StatusNotifierItem item(itemBus, QStringLiteral("tembrel"), QStringLiteral("Tembrel"));
    ASSERT_TRUE(item.show());
    // Hosts re-read the icon after NewIcon.
    SignalCounter newIcon;
    // QDBusConnection::connect takes the receiving slot by its SLOT() name rather than as a member
    // pointer.
    ASSERT_TRUE(hostBus.connect(item.serviceName(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "NewIcon",
                                &newIcon, SLOT(count())));

    // Each channel of the first pixel has a different value, so the byte order shows in the
    // output.
    QImage small(2, 1, QImage::Format_ARGB32);
    small.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x44));
    small.setPixel(1, 0, qRgba(0xFF, 0x00, 0x00, 0xFF));
    QImage large(4, 4, QImage::Format_ARGB32);
    large.fill(qRgba(0, 0, 0xFF, 0x80));
    // A null image between two valid ones checks that it is skipped without losing the order of
    // the rest.
    item.setIconImages({small, QImage(), large});

    ASSERT_TRUE(test::spinUntil([&] { return newIcon.seen == 1; }));
    const QVariantMap properties = allProperties(item);
    const auto pixmaps = qdbus_cast<StatusNotifierPixmaps>(properties.value("IconPixmap").value<QDBusArgument>());
    ASSERT_EQ(pixmaps.size(), 2);  // the null image is left out
    EXPECT_EQ(pixmaps[0].width, 2);
    EXPECT_EQ(pixmaps[0].height, 1);
    // Worked: qRgba(0x11, 0x22, 0x33, 0x44) becomes the bytes 44 11 22 33, alpha first and then
    // red, green and blue; opaque red becomes FF FF 00 00.
    EXPECT_EQ(pixmaps[0].argb, QByteArray::fromHex("44112233FFFF0000"));
    EXPECT_EQ(pixmaps[1].width, 4);
    EXPECT_EQ(pixmaps[1].height, 4);
    // 4 × 4 pixels at 4 bytes each give 64 bytes.
    EXPECT_EQ(pixmaps[1].argb.size(), 4 * 4 * 4);
    // qRgba(0, 0, 0xFF, 0x80) becomes 80 00 00 FF.
    EXPECT_EQ(pixmaps[1].argb.left(4), QByteArray::fromHex("800000FF"));
}

TEST_F(StatusNotifierItemTest, HostCallsReachTheCallbacks) {
    StatusNotifierItem item(itemBus, QStringLiteral("tembrel"), QStringLiteral("Tembrel"));
    ASSERT_TRUE(item.show());
    std::vector<std::pair<int, int>> activations;
    std::vector<std::pair<int, QString>> scrolls;
    item.onActivate = [&](int x, int y) { activations.emplace_back(x, y); };
    item.onScroll = [&](int delta, const QString& orientation) { scrolls.emplace_back(delta, orientation); };

    struct Case {
        QString member;
        QVariantList arguments;
        std::vector<std::pair<int, int>> activations;
        std::vector<std::pair<int, QString>> scrolls;
    };
    // Each case lists exactly the callbacks its call must cause; empty lists mean the call must be
    // answered and cause nothing.
    const std::vector<Case> cases = {
        {"Activate", {10, 20}, {{10, 20}}, {}},
        {"Scroll", {120, QStringLiteral("vertical")}, {}, {{120, "vertical"}}},
        {"Scroll", {-240, QStringLiteral("Horizontal")}, {}, {{-240, "Horizontal"}}},
        // Middle click and the context menu: answered, nothing happens.
        {"SecondaryActivate", {5, 5}, {}, {}},
        {"ContextMenu", {5, 5}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.toStdString());
        // Cleared before each call so that a case sees only what its own call caused.
        activations.clear();
        scrolls.clear();
        const QDBusMessage reply = callItem(item, c.member, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(activations, c.activations);
        EXPECT_EQ(scrolls, c.scrolls);
    }

    // Without callbacks the calls are still answered.
    item.onActivate = nullptr;
    item.onScroll = nullptr;
    EXPECT_EQ(callItem(item, "Activate", {1, 1}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callItem(item, "Scroll", {120, QStringLiteral("vertical")}).type(), QDBusMessage::ReplyMessage);
}

}  // namespace
}  // namespace tembrel

#include "StatusNotifierItem_gui_test.moc"
