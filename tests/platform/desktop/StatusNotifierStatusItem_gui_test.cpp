/*
 * Tests the StatusItem adapter over the tray item, and the provider that prefers it to a fallback
 * tray icon when a watcher is on the bus. FallbackItem and FallbackProvider stand in for the
 * fallback, and a public flag switches its availability. Other tests drive the adapter only
 * through the StatusItem interface and check what a host sees on the bus: whether the name is
 * taken, the announcements, the availability watch across watcher restarts, how scrolls become
 * notches, and the icon offered at each side in iconSides.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop/PreferredStatusItemProvider.h"
#include "platform/desktop/StatusNotifierStatusItem.h"
#include "tests/platform/desktop/StatusNotifierBusTest.h"

namespace tembrel {
namespace {


// The tray icon the program falls back to, as a test sees it.
class FallbackItem final : public StatusItem {
public:
    // Image and tool tip are dropped; only visibility and the fixed geometry can be observed.
    void setImage(const QIcon&, bool) override {}
    void setToolTip(const QString&) override {}
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    std::optional<QRect> geometry() const override { return QRect(10, 0, 22, 22); }

private:
    bool visible_ = false;
};

class FallbackProvider final : public StatusItemProvider {
public:
    // Set by each case to decide whether the provider offers the fallback.
    bool available = true;
    bool isAvailable() const override { return available; }
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<FallbackItem>(); }
};

class StatusNotifierStatusItemTest : public test::StatusNotifierBusTest {
protected:
    // Properties.Get returns the value wrapped in a QDBusVariant, which is unwrapped here; an
    // error reply gives an invalid QVariant after the expectation has failed.
    QVariant property(const QString& service, const QString& name) {
        const QDBusMessage reply =
            callItem(service, QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), name},
                     QStringLiteral("org.freedesktop.DBus.Properties"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }
    bool onBus(const QString& service) {
        // An invalid reply counts as not on the bus.
        const QDBusReply<bool> registered = hostBus.interface()->isServiceRegistered(service);
        return registered.isValid() && registered.value();
    }

};

TEST_F(StatusNotifierStatusItemTest, OurItemWhereAWatcherIsPresentQtsTrayIconWhereNot) {
    auto fallback = std::make_shared<FallbackProvider>();
    // The order of the list is the order of preference: the tray item provider first, then the
    // fallback.
    PreferredStatusItemProvider provider({std::make_shared<StatusNotifierStatusItemProvider>(itemBus), fallback});

    struct Case {
        const char* name;
        bool watcher;
        bool fallbackAvailable;
        bool available;
        bool ours;
    };
    // available is true when either choice is present; ours is true only when a watcher is
    // present, whatever the fallback says.
    const std::vector<Case> cases = {
        {"watcher and fallback", true, true, true, true},
        {"watcher only", true, false, true, true},
        {"no watcher: the fallback", false, true, true, false},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in order on one fixture, so each case starts or stops the watcher
        // explicitly instead of relying on the previous case.
        if (c.watcher)
            ASSERT_TRUE(watcher->start());
        else
            watcher->stop();
        fallback->available = c.fallbackAvailable;
        EXPECT_EQ(provider.isAvailable(), c.available);
        // With neither choice present no item is made.
        if (!c.available) continue;
        const std::unique_ptr<StatusItem> item = provider.makeStatusItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dynamic_cast<StatusNotifierStatusItem*>(item.get()) != nullptr, c.ours);
        EXPECT_EQ(dynamic_cast<FallbackItem*>(item.get()) != nullptr, !c.ours);
    }
}

TEST_F(StatusNotifierStatusItemTest, ShownItIsAnnouncedHiddenOrDestroyedItLeavesTheBus) {
    ASSERT_TRUE(watcher->start());
    StatusNotifierStatusItemProvider provider(itemBus);
    std::unique_ptr<StatusItem> item = provider.makeStatusItem();
    // The cast holds because this provider made the item.
    const QString service = static_cast<StatusNotifierStatusItem&>(*item).item().serviceName();
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(onBus(service));

    item->setVisible(true);
    EXPECT_TRUE(item->isVisible());
    // Exactly one registration, and it is for this item's name.
    ASSERT_TRUE(test::spinUntil([&] { return watcher->registeredItems == QStringList{service}; }));
    EXPECT_TRUE(onBus(service));
    EXPECT_EQ(item->geometry(), std::nullopt);  // the host never says where

    item->setVisible(false);
    EXPECT_FALSE(item->isVisible());
    // Hiding gives up the name immediately, with no waiting.
    EXPECT_FALSE(onBus(service));

    item->setVisible(true);
    EXPECT_TRUE(onBus(service));
    // Destroying a shown item also gives up its name.
    item.reset();
    EXPECT_FALSE(onBus(service));

    // The next item (after a mode switch) takes the object path again.
    item = provider.makeStatusItem();
    // The second item can take the name and path the destroyed one released.
    item->setVisible(true);
    EXPECT_TRUE(item->isVisible());
}

// A panel that restarts takes its watcher off the bus and puts it back, as
// often as it restarts. The watch hears both, and an item tells whether a
// watcher is there to show it; a watch that has ended hears nothing more and
// survives the watcher coming back any number of times.
TEST_F(StatusNotifierStatusItemTest, TheWatchHearsAWatcherComeAndGoAndAnEndedWatchSurvivesItsReturns) {
    StatusNotifierStatusItemProvider provider(itemBus);
    int heard = 0;
    // The callback runs once on each appearance of the watcher and once on each disappearance.
    Cancellable watch = provider.watchAvailability([&] { ++heard; });
    std::unique_ptr<StatusItem> item = provider.makeStatusItem();
    item->setVisible(true);
    EXPECT_FALSE(item->hasHost());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(watcher->start());
        // Worked: round 1 expects heard to be 1 after the start and 2 after the stop; round 2
        // expects 3, then 4.
        ASSERT_TRUE(test::spinUntil([&] { return heard == 2 * round - 1; })) << "the watcher's coming was not heard";
        EXPECT_TRUE(item->hasHost());
        watcher->stop();
        ASSERT_TRUE(test::spinUntil([&] { return heard == 2 * round; })) << "the watcher's going was not heard";
        EXPECT_FALSE(item->hasHost());
        // With the watcher gone the provider offers nothing.
        EXPECT_FALSE(provider.isAvailable());
    }

    // Ended, then the watcher comes and goes again: the item's own re-announcing
    // still works and nothing reaches the ended watch.
    watch.cancel();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(watcher->start());
        // The item's fresh announcement shows that the restart reached it; clearing the list makes
        // the next round wait for a new one.
        ASSERT_TRUE(test::spinUntil([&] { return !watcher->registeredItems.isEmpty(); }));
        watcher->registeredItems.clear();
        watcher->stop();
    }
    // The watcher's last going has reached us as well.
    ASSERT_TRUE(watcher->start());
    // This announcement follows the previous stop's notice on the same connection, so an ended
    // watch that still fired would already have raised heard above the 4 counted in the two
    // rounds.
    ASSERT_TRUE(test::spinUntil([&] { return !watcher->registeredItems.isEmpty(); }));
    EXPECT_EQ(heard, 4);
}

TEST_F(StatusNotifierStatusItemTest, TheHostsClicksAndVerticalScrollsReachTheOwner) {
    StatusNotifierStatusItem item(itemBus);
    item.setVisible(true);
    const QString service = item.item().serviceName();
    int activations = 0;
    std::vector<StatusItemScrollEvent> scrolls;
    item.onActivated = [&] { ++activations; };
    item.onScroll = [&](const StatusItemScrollEvent& event) { scrolls.push_back(event); };

    // Activate's coordinates are not passed on; onActivated takes none.
    EXPECT_EQ(callItem(service, "Activate", {100, 5}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(activations, 1);

    struct Case {
        int delta;
        QString orientation;
        std::optional<float> notches;  // none: not passed on
    };
    // Worked: 120 is one notch, -240 is -2 and 60 is 0.5, so notches are delta / 120; "Vertical"
    // counts the same as "vertical", and horizontal scrolls are dropped.
    const std::vector<Case> cases = {
        {120, "vertical", 1.0f},    {-240, "vertical", -2.0f}, {60, "vertical", 0.5f},
        {120, "Vertical", 1.0f},    {120, "horizontal", std::nullopt},
        {-120, "Horizontal", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation.toStdString() + " " + std::to_string(c.delta));
        scrolls.clear();
        EXPECT_EQ(callItem(service, "Scroll", {c.delta, c.orientation}).type(), QDBusMessage::ReplyMessage);
        if (!c.notches) {
            EXPECT_TRUE(scrolls.empty());
            continue;
        }
        ASSERT_EQ(scrolls.size(), 1u);
        // Exact float comparison holds because the expected notch counts are exact binary
        // fractions.
        EXPECT_EQ(scrolls[0].verticalDelta, *c.notches);
        EXPECT_FALSE(scrolls[0].hasPreciseDeltas);
        EXPECT_FALSE(scrolls[0].directionInverted);
    }
    // Scroll calls never count as activations.
    EXPECT_EQ(activations, 1);
}

TEST_F(StatusNotifierStatusItemTest, TheImageIsOfferedInEverySizeAMaskTintedForThePanel) {
    StatusNotifierStatusItem item(itemBus);
    item.setVisible(true);
    const QString service = item.item().serviceName();

    // An opaque black mask; when passed as a template it is expected to be tinted with the
    // palette's WindowText colour.
    QPixmap mask(64, 64);
    mask.fill(QColor(0, 0, 0, 255));
    const QColor panelText = QApplication::palette().color(QPalette::WindowText);
    QPixmap picture(64, 64);
    picture.fill(QColor(0x20, 0x80, 0xF0));

    struct Case {
        const char* name;
        QIcon icon;
        bool isTemplate;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {"mask", QIcon(mask), true, panelText},
        {"picture", QIcon(picture), false, QColor(0x20, 0x80, 0xF0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item.setImage(c.icon, c.isTemplate);
        const auto pixmaps =
            qdbus_cast<StatusNotifierPixmaps>(property(service, QStringLiteral("IconPixmap")).value<QDBusArgument>());
        // One pixmap for each entry in iconSides, in the same order.
        ASSERT_EQ(pixmaps.size(), static_cast<qsizetype>(std::size(StatusNotifierStatusItem::iconSides)));
        for (qsizetype i = 0; i < pixmaps.size(); ++i) {
            const int side = StatusNotifierStatusItem::iconSides[i];
            EXPECT_EQ(pixmaps[i].width, side);
            EXPECT_EQ(pixmaps[i].height, side);
            ASSERT_EQ(pixmaps[i].argb.size(), side * side * 4);
            const auto* p = reinterpret_cast<const uchar*>(pixmaps[i].argb.constData());
            // The first pixel's bytes are alpha, red, green, blue, so p[0] is the alpha.
            EXPECT_EQ(QColor(p[1], p[2], p[3], p[0]), c.expected) << side;
        }
    }

    // No image: nothing to offer, rather than empty pictures.
    item.setImage(QIcon(), false);
    // An empty image gives an empty list rather than blank pixmaps.
    EXPECT_TRUE(
        qdbus_cast<StatusNotifierPixmaps>(property(service, QStringLiteral("IconPixmap")).value<QDBusArgument>())
            .isEmpty());

    // The tool tip text is offered to hosts as the tool tip's title.
    item.setToolTip(QStringLiteral("Tembrel"));
    const auto tip =
        qdbus_cast<StatusNotifierToolTip>(property(service, QStringLiteral("ToolTip")).value<QDBusArgument>());
    EXPECT_EQ(tip.title, QStringLiteral("Tembrel"));
}

}  // namespace
}  // namespace tembrel
