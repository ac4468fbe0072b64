/*
 * Checks the app's bundled artwork as Qt draws it. Each theme's app icon and overlay image must
 * exist, draw enough opaque pixels and be tinted nearer its own theme's accent than any other
 * theme's. Each tray icon style must be a mask of the right size, and the two styles must differ.
 * Unknown names give no image, and choosing a theme through AppIconManager must make the window
 * icon match that theme's image without logging. SetUp makes one process-wide QGuiApplication
 * before any icon is rendered.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppImages.h"
#include "app/appearance/QtApplicationIcon.h"
#include "platform/core/Log.h"

namespace tembrel {
namespace {

// argc and argv are static because QGuiApplication keeps referring to them while it lives. The
// application is made on the first call and every later test reuses it.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "appearance-test";
    static char* argv[] = {name, nullptr};
    // Kept for the whole test run, as a program keeps its application object.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// Converting to ARGB32 puts every render, whatever format the pixmap came in, into one format for
// the pixel counts below.
QImage rendered(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The mean colour of the pixels that are mostly opaque and not near white.
QColor meanColouredPixel(const QImage& image) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Skips pixels with alpha under 230 and pixels whose three channels are all above 230.
            // For example, (240,240,240,255) is skipped and (50,140,240,255) is counted, so soft
            // edges and white highlights do not pull the mean away from the tint.
            if (c.alpha() < 230 || (c.red() > 230 && c.green() > 230 && c.blue() > 230)) continue;
            r += c.red() / 255.0;
            g += c.green() / 255.0;
            b += c.blue() / 255.0;
            ++n;
        }
    // An image with no counted pixel gives a default-constructed QColor instead of dividing by
    // zero.
    if (n == 0) return {};
    return QColor::fromRgbF(static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n));
}

// Counts pixels with alpha above 128. In the first test a 128×128 render must have more than 1638
// of them, a tenth of its area.
int opaquePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).alpha() > 128;
    return n;
}

// Does nothing unless TEMBREL_SCREENSHOTS is set and not empty. It creates the folder, writes
// "appearance-<name>.png" there, and ignores a failed save.
void saveScreenshot(const QImage& image, const std::string& name) {
    const char* folder = std::getenv("TEMBREL_SCREENSHOTS");
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromUtf8(folder));
    image.save(QString::fromUtf8(folder) + "/appearance-" + QString::fromStdString(name) + ".png");
}

class AppImages : public ::testing::Test {
protected:
    // The application object must exist before any QIcon or QPixmap is made in a test.
    void SetUp() override { application(); }
};

TEST_F(AppImages, EachThemesArtworkIsThereAndDrawnInTheThemesColour) {
    for (AppIconTheme theme : allAppIconThemes) {
        const QColor accent = accentQColor(theme);
        for (const std::string& name : {appIconImageName(theme), overlayImageName(theme)}) {
            ASSERT_TRUE(hasAppImage(name)) << name;
            const QImage image = rendered(appImage(name), 128);
            saveScreenshot(image, name);
            ASSERT_GT(opaquePixels(image), 128 * 128 / 10) << name << " draws something";
            // The artwork's colour is nearer its own theme's accent than to the other themes'.
            const QColor mean = meanColouredPixel(image);
            // Straight-line distance between the mean and a colour, using the 0–1 float RGB
            // components.
            const auto distance = [&](const QColor& c) {
                return std::hypot(double(mean.redF() - c.redF()), double(mean.greenF() - c.greenF()),
                                  double(mean.blueF() - c.blueF()));
            };
            for (AppIconTheme other : allAppIconThemes) {
                if (other == theme) continue;
                // Strictly less than: a mean exactly halfway between two accents fails.
                EXPECT_LT(distance(accent), distance(accentQColor(other))) << name;
            }
        }
    }
}

TEST_F(AppImages, TrayIconsAreMasksThatDrawAtTheirSize) {
    for (MenuBarIconStyle style : allMenuBarIconStyles) {
        const QIcon icon = menuBarIcon(style);
        ASSERT_FALSE(icon.isNull()) << rawValue(style);
        EXPECT_TRUE(icon.isMask());
        const QImage image = rendered(icon, menuBarIconSize);
        // The 64-pixel copy only feeds the screenshot; the size and pixel checks use the
        // menuBarIconSize render.
        saveScreenshot(rendered(icon, 64), "tray-" + std::string(rawValue(style)));
        EXPECT_EQ(image.size(), QSize(menuBarIconSize, menuBarIconSize));
        EXPECT_GT(opaquePixels(image), 30) << rawValue(style);
    }
    // At 18 pixels the branded and generic tray icons must not render to identical images.
    EXPECT_NE(rendered(menuBarIcon(MenuBarIconStyle::branded), 18), rendered(menuBarIcon(MenuBarIconStyle::generic), 18));
}

TEST_F(AppImages, UnknownNamesHaveNoImage) {
    // A theme name the set lacks, the wrong case, the empty name and a name with a file extension
    // must all miss.
    for (const char* name : {"AppIcon-Purple", "appicon-blue", "", "AppIcon-Blue.svg"}) {
        EXPECT_FALSE(hasAppImage(name)) << name;
        EXPECT_TRUE(appImage(name).isNull()) << name;
    }
}

TEST_F(AppImages, ChoosingAThemeSetsTheWindowIcon) {
    Preferences defaults;
    AppIconManager manager(defaults, std::make_shared<QtApplicationIcon>());
    CapturingLogSink log;
    for (AppIconTheme theme : {AppIconTheme::red, AppIconTheme::green, AppIconTheme::blue}) {
        manager.setCurrentTheme(theme);
        EXPECT_EQ(rendered(QGuiApplication::windowIcon(), 64), rendered(appImage(appIconImageName(theme)), 64))
            << rawValue(theme);
    }
    // An empty log shows that every theme's image was found when it was set.
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tembrel
