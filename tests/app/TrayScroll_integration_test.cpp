#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/desktop/StatusNotifierTypes.h"
#include "app/TrayHost.h"
#include "support/FileEvents.h"
#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"

// Last: it brings Xlib, whose macros (None, Status, Bool) would break the headers above.
#include "app/TrayDesktop.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

std::optional<double> storedGain(const std::string& text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("Tembrel.masterGain") ||
        !document["Tembrel.masterGain"].is_number())
        return std::nullopt;
    return document["Tembrel.masterGain"].get<double>();
}

// The real program in tray mode on a private session bus whose tray watcher is
// the test: it registers its own item, and the host's Scroll on that item
// changes the stored output volume.
TEST(TrayScroll, TheProgramsItemRegistersAndTheHostsScrollChangesTheOutputVolume) {
    test::TrayHostBus host;
    registerStatusNotifierTypes();
    ASSERT_TRUE(host.connected());
    ASSERT_TRUE(host.watcher.start());
    QDBusConnection& hostBus = host.hostBus;

    test::TemporaryDirectory tmp;
    fs::create_directories(tmp.path() / "config" / "tembrel");
    fs::create_directories(tmp.path() / "runtime");
    fs::permissions(tmp.path() / "runtime", fs::perms::owner_all);
    const fs::path preferences = tmp.path() / "config" / "tembrel" / "preferences.json";
    std::ofstream(preferences) << R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar",
                                      "Tembrel.scrollToAdjust": true, "Tembrel.masterGain": 0.5})";
    test::Child tembrel({test::programPath().string(), "--demo"},
                    {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp.path() / "config").string(),
                     "XDG_RUNTIME_DIR=" + (tmp.path() / "runtime").string(), "PATH=/usr/bin:/bin",
                     "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=" + host.bus.address()});
    ASSERT_TRUE(tembrel.started());

    const QString service = host.waitForItem();
    ASSERT_FALSE(service.isEmpty()) << "the program never registered its tray icon";

    // The host draws the program's image.
    const QDBusMessage icon = test::callAndWait(
        hostBus, test::methodCall(service, QStringLiteral("/StatusNotifierItem"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                  {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")}));
    ASSERT_EQ(icon.type(), QDBusMessage::ReplyMessage) << icon.errorMessage().toStdString();
    const auto pixmaps = qdbus_cast<StatusNotifierPixmaps>(
        icon.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>());
    ASSERT_FALSE(pixmaps.isEmpty());
    bool drawn = false;
    for (qsizetype i = 0; i < pixmaps.last().argb.size(); i += 4) drawn = drawn || pixmaps.last().argb[i] != 0;
    EXPECT_TRUE(drawn) << "the icon is fully transparent";

    const QDBusMessage scrolled = host.callItem(service, QStringLiteral("Scroll"), {120, QStringLiteral("vertical")});
    EXPECT_EQ(scrolled.type(), QDBusMessage::ReplyMessage) << scrolled.errorMessage().toStdString();
    EXPECT_TRUE(test::waitForFile(
        preferences,
        [](const std::string& text) {
            const std::optional<double> gain = storedGain(text);
            return gain && std::fabs(*gain - 0.53) < 1e-5;
        },
        std::chrono::seconds(10)))
        << "one notch up did not store 0.53";
}

// Without a watcher on the session bus the tray icon is Qt's (here in an
// XEmbed tray): the host reports no scrolling, but the wheel over the icon
// reaches the program's own scroll monitor, which finds it over the icon.
TEST(TrayScroll, InATrayWithoutAWatcherTheWheelOverQtsIconChangesTheOutputVolume) {
    test::PrivateSessionBus bus;  // no watcher on it
    ASSERT_FALSE(bus.address().empty());
    test::XvfbServer xvfb(1280, 800);
    test::TemporaryDirectory tmp;
    std::vector<std::string> environment = test::programEnvironment(
        tmp, xvfb.display(), R"({"Tembrel.setupComplete": true, "Tembrel.displayMode": "menuBar",
                                  "Tembrel.scrollToAdjust": true, "Tembrel.masterGain": 0.5})");
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
    const fs::path preferences = tmp.path() / "config" / "tembrel" / "preferences.json";

    test::Desktop desktop(xvfb.display());
    ASSERT_TRUE(desktop.connected());
    test::Child tray(test::trayCommand(), environment);
    ASSERT_TRUE(tray.started());
    ASSERT_TRUE(test::waitForTray(desktop));
    test::Child tembrel({test::programPath().string(), "--demo"}, environment);
    ASSERT_TRUE(tembrel.started());

    ASSERT_TRUE(desktop.waitFor([&] { return test::placedTrayIcon(desktop); }, 20000))
        << "the tray icon never appeared in the tray";
    // The icon can be on screen a moment before the program knows where the tray put
    // it: a notch then is not over the icon yet. One notch at a time until one counts,
    // each where the icon is then.
    std::optional<double> gain;
    for (int notch = 0; notch < 10 && !(gain && *gain > 0.5 + 1e-5); ++notch) {
        const std::optional<test::Box> icon = desktop.waitFor([&] { return test::placedTrayIcon(desktop); }, 5000);
        ASSERT_TRUE(icon) << "the tray icon left the tray";
        desktop.click(icon->x + icon->width / 2, icon->y + icon->height / 2, 4);  // one notch up
        test::waitForFile(
            preferences,
            [&](const std::string& text) {
                gain = storedGain(text);
                return gain && *gain > 0.5 + 1e-5;
            },
            std::chrono::seconds(2));
    }
    ASSERT_TRUE(gain && *gain > 0.5 + 1e-5) << "no notch over the icon changed the stored output volume";
    // Each notch that counted raised it by 0.03.
    const double notches = (*gain - 0.5) / 0.03;
    EXPECT_NEAR(notches, std::round(notches), 1e-3) << *gain;
}

}  // namespace
}  // namespace tembrel
