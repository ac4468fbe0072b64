#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <memory>
#include <optional>
#include <vector>

#include "app/DisplayModeController.h"
#include "app/ScrollingStatusItemProvider.h"
#include "app/input/StatusItemScroll.h"
#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/desktop/PreferredStatusItemProvider.h"
#include "platform/desktop/StatusNotifierStatusItem.h"
#include "support/VirtualTime.h"
#include "tests/platform/desktop/StatusNotifierBusTest.h"

namespace tembrel {
namespace {

// Qt's tray icon as a test sees it: an XEmbed icon whose place the host reports.
class FallbackItem final : public StatusItem {
public:
    // Image and tooltip are ignored; only visibility is kept.
    void setImage(const QIcon&, bool) override {}
    void setToolTip(const QString&) override {}
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    // A fixed place, 24 by 24 at x 100, whose x plus width ends at 124, so a pointer at (125, 12)
    // lies one pixel to its right.
    std::optional<QRect> geometry() const override { return QRect(100, 0, 24, 24); }

private:
    bool visible_ = false;
};

class FallbackProvider final : public StatusItemProvider {
public:
    bool isAvailable() const override { return true; }
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<FallbackItem>(); }
};

// Just enough of the popover and the desktop for the display modes to run.
struct Desktop {
    int popoversShown = 0;
    int popoversClosed = 0;
    // Starts as an empty rectangle rather than nullopt, so a show without an anchor shows up as a
    // change to nullopt.
    std::optional<QRect> shownAt = QRect();
};

struct StubPopover final : ShellPopover {
    Desktop& d;
    bool shown = false;
    explicit StubPopover(Desktop& desktop) : d(desktop) {}
    bool isShown() const override { return shown; }
    double preferredContentHeight() const override { return 0; }
    void setPreferredContentSize(double, double) override {}
    // Records the anchor it was given and counts the show.
    void show(std::optional<QRect> anchor) override {
        shown = true;
        d.shownAt = anchor;
        ++d.popoversShown;
    }
    void close() override {
        shown = false;
        ++d.popoversClosed;
    }
};

struct StubWindow final : ShellWindow {
    bool isVisible() const override { return false; }
    bool isKey() const override { return false; }
    void makeKeyAndOrderFront() override {}
    void orderOut() override {}
};

struct StubViews final : DisplayViews {
    Desktop& d;
    explicit StubViews(Desktop& desktop) : d(desktop) {}
    std::unique_ptr<ShellWindow> makeMainWindow() override { return std::make_unique<StubWindow>(); }
    // Every popover shares the one Desktop, whatever height and callback it is given.
    std::unique_ptr<ShellPopover> makePopover(double, std::function<void(double)>) override {
        return std::make_unique<StubPopover>(d);
    }
    void recordOpen() override {}
};

struct StubApplication final : ApplicationShell {
    ActivationPolicy policy = ActivationPolicy::regular;
    void setActivationPolicy(ActivationPolicy p) override { policy = p; }
    ActivationPolicy activationPolicy() const override { return policy; }
    void activateIgnoringOtherApps() override {}
    // Reports a fixed height of 900 for any anchor.
    std::optional<double> visibleScreenHeight(std::optional<QRect>) const override { return 900; }
    std::int64_t ownProcessId() const override { return 1; }
};

struct StubDismissSources final : DismissSources {
    // Returns no monitor for any source, and drops the callbacks.
    std::unique_ptr<DismissMonitor> watchClicksOutside(std::function<void(QPoint)>) override { return nullptr; }
    std::unique_ptr<DismissMonitor> watchApplicationInactive(std::function<void()>) override { return nullptr; }
    std::unique_ptr<DismissMonitor> watchDesktopChanges(std::function<void()>) override { return nullptr; }
    std::unique_ptr<DismissMonitor> watchWindowActivations(std::function<void(std::optional<std::int64_t>)>) override {
        return nullptr;
    }
};

// The program's tray icon on a private session bus with a stand-in watcher,
// scrolling into a real master volume store over simulated hardware.
class TrayScrollTest : public test::StatusNotifierBusTest {
protected:
    void SetUp() override {
        StatusNotifierBusTest::SetUp();
        // The base setup may have failed to bring up the bus; stop before anything uses it.
        if (HasFatalFailure()) return;
        settings.setScrollToAdjust(true);
        master->setGain(0.5f);
        StatusItemScroll::Geometry geometry;
        // Converts the provider's QRect to a ScreenRect of doubles; with no icon place the monitor
        // gets nullopt.
        geometry.statusButtonRect = [this]() -> std::optional<ScreenRect> {
            const std::optional<QRect> rect = provider->statusItemGeometry();
            if (!rect) return std::nullopt;
            return ScreenRect{static_cast<double>(rect->x()), static_cast<double>(rect->y()),
                              static_cast<double>(rect->width()), static_cast<double>(rect->height())};
        };
        geometry.mouseLocation = [this] { return mouse; };
        // Every HUD show the scroll reports bumps hudShows. The geometry lambda reads provider,
        // which the next statement assigns, and it is only called once a scroll arrives.
        scroll = std::make_shared<StatusItemScroll>(settings, master, [this] { ++hudShows; }, geometry);
        // The status notifier provider on itemBus comes first in the preferred list and the
        // fallback second; the wrapper is given outputVolumeScroll built from settings and scroll.
        provider = std::make_shared<ScrollingStatusItemProvider>(
            std::make_shared<PreferredStatusItemProvider>(std::vector<std::shared_ptr<StatusItemProvider>>{
                std::make_shared<StatusNotifierStatusItemProvider>(itemBus), std::make_shared<FallbackProvider>()}),
            ScrollingStatusItemProvider::outputVolumeScroll(settings, scroll));
    }
    // The display modes as the program runs them, with this tray icon provider.
    std::shared_ptr<DisplayModeController> makeController() {
        // The parts in order: views, application, this fixture's provider, dismiss sources, and a
        // menu bar icon style that is always generic.
        DisplayModeController::Parts parts{std::make_shared<StubViews>(desktop), std::make_shared<StubApplication>(),
                                           provider, std::make_shared<StubDismissSources>(),
                                           [] { return MenuBarIconStyle::generic; }};
        return DisplayModeController::create(std::move(parts), vt.loop);
    }

    // A call to the item the watcher heard of last.
    QDBusMessage callItem(const QString& member, const QVariantList& arguments) {
        // Calls the service name the watcher registered most recently.
        return StatusNotifierBusTest::callItem(watcher->registeredItems.last(), member, arguments);
    }

    test::VirtualTime vt;
    SimulatedAudioHardware hw{vt.loop};
    Preferences defaults;
    AppSettings settings{defaults};
    // Uses the simulated hardware and the same defaults that settings reads, so the stored gain
    // can be read back from defaults.
    std::shared_ptr<MasterVolumeStore> master = MasterVolumeStore::create(nullptr, hw, defaults);
    int hudShows = 0;
    ScreenPoint mouse{0, 0};
    std::shared_ptr<StatusItemScroll> scroll;
    std::shared_ptr<ScrollingStatusItemProvider> provider;
    Desktop desktop;
};

TEST_F(TrayScrollTest, TheHostsScrollOverOurIconMovesTheOutputVolume) {
    ASSERT_TRUE(watcher->start());
    ASSERT_TRUE(provider->isAvailable());
    const std::unique_ptr<StatusItem> item = provider->makeStatusItem();
    int toggles = 0;
    item->onActivated = [&] { ++toggles; };  // what the tray icon's owner does on a click
    item->setVisible(true);
    // The watcher hears of our own item, not of Qt's.
    ASSERT_TRUE(test::spinUntil([&] { return watcher->registeredItems.size() == 1; }));
    // The item was registered by the item's bus connection, not the host's.
    EXPECT_EQ(watcher->senders.last(), itemBus.baseService());
    // A status notifier icon gives no place, so the local scroll monitor has nothing to hit.
    EXPECT_EQ(provider->statusItemGeometry(), std::nullopt);

    struct Case {
        const char* name;
        int delta;
        QString orientation;
        bool setting;
        float gain;
        int hudShows;
    };
    // Each case starts at gain 0.5 and muted. A notch (delta 120) is a step of 0.03: 120 gives
    // 0.53, -240 gives 0.44, and 60 gives 0.515. A sideways scroll, or the setting off, leaves
    // gain and mute alone and shows no HUD.
    const std::vector<Case> cases = {
        {"a notch up", 120, "vertical", true, 0.53f, 1},
        {"two notches down", -240, "vertical", true, 0.44f, 1},
        {"half a notch", 60, "vertical", true, 0.515f, 1},
        {"sideways", 120, "horizontal", true, 0.5f, 0},
        {"setting off", 120, "vertical", false, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        master->setGain(0.5f);
        master->setIsMuted(true);
        settings.setScrollToAdjust(c.setting);
        hudShows = 0;
        const QDBusMessage reply = callItem("Scroll", {c.delta, c.orientation});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_FLOAT_EQ(master->gain().value(), c.gain);
        // Each change is also written to defaults under gainKey.
        EXPECT_EQ(defaults.floatForKey(MasterVolumeStore::gainKey), master->gain().value());
        // Mute stays on exactly in the cases with no HUD show.
        EXPECT_EQ(master->isMuted().value(), c.hudShows == 0) << "a step unmutes";
        EXPECT_EQ(hudShows, c.hudShows);
    }

    EXPECT_EQ(callItem("Activate", {300, 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callItem("Activate", {300, 0}).type(), QDBusMessage::ReplyMessage);
    // Each Activate reaches onActivated once.
    EXPECT_EQ(toggles, 2);
}

TEST_F(TrayScrollTest, InTrayModeTheHostsClickTogglesThePopoverAndItsScrollTheVolume) {
    ASSERT_TRUE(watcher->start());
    const std::shared_ptr<DisplayModeController> controller = makeController();
    controller->applyDisplayMode(AppDisplayMode::menuBar);
    ASSERT_NE(controller->statusItem(), nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return watcher->registeredItems.size() == 1; }));
    EXPECT_EQ(watcher->senders.last(), itemBus.baseService());

    EXPECT_EQ(callItem("Activate", {300, 0}).type(), QDBusMessage::ReplyMessage);
    // The first Activate in menu bar mode shows one popover.
    EXPECT_EQ(desktop.popoversShown, 1);
    ASSERT_NE(controller->popover(), nullptr);
    EXPECT_TRUE(controller->popover()->isShown());
    EXPECT_EQ(desktop.shownAt, std::nullopt) << "the host never says where the icon is: at the pointer";
    EXPECT_EQ(callItem("Activate", {300, 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(desktop.popoversClosed, 1);
    // The second Activate closes it, and the controller drops it.
    EXPECT_EQ(controller->popover(), nullptr);

    EXPECT_EQ(callItem("Scroll", {-120, QStringLiteral("vertical")}).type(), QDBusMessage::ReplyMessage);
    // Gain is still 0.5 from SetUp, so one notch down gives 0.47 and one HUD show, as in the table
    // above.
    EXPECT_FLOAT_EQ(master->gain().value(), 0.47f);
    EXPECT_EQ(hudShows, 1);

    // Window mode removes the icon from the tray.
    const QString service = watcher->registeredItems.last();
    controller->applyDisplayMode(AppDisplayMode::window);
    EXPECT_EQ(controller->statusItem(), nullptr);
    // Asks the host's bus whether the item's service name is still owned; the reply must be valid
    // and false.
    const QDBusReply<bool> stillThere = hostBus.interface()->isServiceRegistered(service);
    ASSERT_TRUE(stillThere.isValid());
    EXPECT_FALSE(stillThere.value());
}

TEST_F(TrayScrollTest, WithoutAWatcherQtsIconIsUsedAndTheLocalMonitorFindsIt) {
    // No watcher: the fallback, which reports its place to the local scroll monitor.
    std::unique_ptr<StatusItem> item = provider->makeStatusItem();
    item->setVisible(true);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(provider->statusItemGeometry(), QRect(100, 0, 24, 24));
    EXPECT_TRUE(watcher->registeredItems.isEmpty());

    mouse = {125, 12};  // 1 px beside the icon
    EXPECT_TRUE(scroll->handleStatusItemScroll({1, false, false}));
    // One step up from 0.5 gives 0.53.
    EXPECT_FLOAT_EQ(master->gain().value(), 0.53f);

    // Once the icon is gone (window mode) the monitor passes the wheel on.
    item.reset();
    EXPECT_EQ(provider->statusItemGeometry(), std::nullopt);
    // With no icon place, the monitor reports the scroll as not handled, and gain stays at 0.53.
    EXPECT_FALSE(scroll->handleStatusItemScroll({1, false, false}));
    EXPECT_FLOAT_EQ(master->gain().value(), 0.53f);
}

TEST_F(TrayScrollTest, OnlyTheIconThatExistsNowGivesItsPlace) {
    std::unique_ptr<StatusItem> first = provider->makeStatusItem();
    std::unique_ptr<StatusItem> second = provider->makeStatusItem();
    // The provider's place follows the newest item it made, and destroying that item clears the
    // place.
    first.reset();  // an older icon going does not hide the newer one
    EXPECT_EQ(provider->statusItemGeometry(), QRect(100, 0, 24, 24));
    second.reset();
    EXPECT_EQ(provider->statusItemGeometry(), std::nullopt);
}

}  // namespace
}  // namespace tembrel
