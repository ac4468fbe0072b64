// The HUD's Qt window: its flags, place, fade and single content widget, the
// drawn bar and texts, and screenshots of its three forms in both schemes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "app/hud/QtVolumeHUDPanel.h"
#include "app/hud/VolumeHUD.h"
#include "support/QtApplication.h"
#include "support/VirtualTime.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {
namespace {

// The same components as the blue theme's accent. The bar pixels are matched against this colour.
const QColor blueAccent = QColor::fromRgbF(0.2f, 0.55f, 0.95f);

VolumeHUDArtwork artwork(QColor accent = blueAccent) {
    VolumeHUDArtwork art;
    art.paintSymbol = [](QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color) {
        SymbolRegistry::paint(painter, rect, name, color);
    };
    art.themeColor = [accent] { return accent; };
    // A stand-in application icon: a rounded square in the application's colour.
    art.iconPixmap = [](const AppIcon& icon, QSize size) {
        // Twice the requested size with device pixel ratio 2, so the pixmap keeps the requested
        // logical size while holding 2× pixels. For example, a 28×28 request gives 56×56 pixels.
        QPixmap pixmap(size * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Icons named "music" are drawn pink-red; any other icon is grey.
        p.setBrush(icon.name == "music" ? QColor(250, 60, 90) : QColor(120, 120, 120));
        p.drawRoundedRect(QRectF(QPointF(1, 1), QSizeF(size) - QSizeF(2, 2)), 6, 6);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.3, size.width() * 0.4, size.height() * 0.4));
        return pixmap;
    };
    return art;
}

// The content drawn on its own, at 1×.
QImage render(VolumeHUDContent& content) {
    // The transparent fill keeps unpainted areas from matching any colour in the pixel counts.
    QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    content.render(&image);
    return image;
}

// How many pixels of the row are close to the colour.
int pixelsNear(const QImage& image, int y, const QColor& color) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Each channel must be within 11 of the colour and alpha above 240, so soft edge pixels of
        // the bar are not counted.
        if (std::abs(c.red() - color.red()) < 12 && std::abs(c.green() - color.green()) < 12 &&
            std::abs(c.blue() - color.blue()) < 12 && c.alpha() > 240)
            ++count;
    }
    return count;
}

// The row through the middle of the level bar: the row with the most accent pixels when full.
int barRow(VolumeHUDContent& content) {
    // A level equal to its maximum fills the bar, so the bar's centre row has the most accent
    // pixels. The content is left showing this view.
    content.setView({"Output volume", 1.5f, false, std::nullopt, 1.5f});
    const QImage image = render(content);
    int best = 0;
    int row = 0;
    for (int y = 0; y < image.height(); ++y) {
        const int n = pixelsNear(image, y, blueAccent);
        // Strictly greater keeps the first of rows that tie.
        if (n > best) {
            best = n;
            row = y;
        }
    }
    return row;
}

class VolumeHUDPanelTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApplication(); }
};

TEST_F(VolumeHUDPanelTest, TheWindowFloatsWithoutFocusAndLetsClicksThrough) {
    QtVolumeHUDPanel panel(artwork());
    QWidget* window = panel.window();
    const Qt::WindowFlags flags = window->windowFlags();
    struct Flag {
        const char* name;
        Qt::WindowType flag;
    };
    const Flag expected[] = {{"tool window", Qt::Tool},
                             {"frameless", Qt::FramelessWindowHint},
                             {"always on top", Qt::WindowStaysOnTopHint},
                             {"takes no focus", Qt::WindowDoesNotAcceptFocus},
                             {"clicks pass through", Qt::WindowTransparentForInput}};
    // Tests each flag on its own, so the failure message names the missing one.
    for (const Flag& f : expected) EXPECT_TRUE(flags.testFlag(f.flag)) << f.name;
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->focusPolicy(), Qt::NoFocus);
    // A fixed 240×64 window; the track width in the bar test is derived from this 240.
    EXPECT_EQ(window->size(), QSize(240, 64));
}

// Focus and the desktop properties are checked on a real X server (the integration test).
TEST_F(VolumeHUDPanelTest, ShowsCentredAboveTheBottomOfTheAvailableArea) {
    QtVolumeHUDPanel panel(artwork());
    // The view's fields, as the bar cases show, are title, level, muted, optional app icon and
    // maximum.
    panel.present({"Output volume", 0.75f, false, std::nullopt, 1.5f});
    EXPECT_TRUE(panel.window()->isVisible());

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel.window()->geometry();
    // The horizontal centres must coincide exactly, with no rounding slack.
    EXPECT_EQ(frame.center().x() - available.center().x(), 0) << "centred";
    EXPECT_EQ(available.bottom() - frame.bottom(), 120) << "120 above the bottom of the available area";
}

TEST_F(VolumeHUDPanelTest, FadesByOpacityAndAShowStopsTheFade) {
    QtVolumeHUDPanel panel(artwork());
    panel.present({"Output volume", 0.75f, false, std::nullopt, 1.5f});
    panel.fadeOut(VolumeHUD::fadeDuration);
    QPropertyAnimation* fade = panel.fadeAnimation();
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->propertyName(), "windowOpacity");
    // The 250 ms duration checked here is what VolumeHUD::fadeDuration gives.
    EXPECT_EQ(fade->duration(), 250);
    EXPECT_EQ(fade->endValue().toDouble(), 0.0);
    // Halfway through the fade, at 125 of 250 ms, the opacity must already be below 0.9.
    fade->setCurrentTime(125);
    EXPECT_LT(panel.window()->windowOpacity(), 0.9);

    // Presenting during a fade must stop it and put the window back at full opacity.
    panel.present({"Output volume", 0.8f, false, std::nullopt, 1.5f});
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(panel.window()->windowOpacity(), 1.0);
    EXPECT_TRUE(panel.window()->isVisible());

    panel.fadeOut(VolumeHUD::fadeDuration);
    // orderOut hides the window and also stops a fade that is still running.
    panel.orderOut();
    EXPECT_FALSE(panel.window()->isVisible());
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
}

TEST_F(VolumeHUDPanelTest, OnePanelAndOneContentWidgetAcrossManyShows) {
    test::VirtualTime vt;
    int made = 0;
    QtVolumeHUDPanel* panel = nullptr;
    // The factory counts the panels made and keeps a raw pointer to the one it returns.
    auto hud = VolumeHUD::create(vt.loop, [&] {
        ++made;
        auto p = std::make_unique<QtVolumeHUDPanel>(artwork());
        panel = p.get();
        return p;
    });
    hud->show("Output volume", 0.5f, false, std::nullopt, 1.5f);
    ASSERT_NE(panel, nullptr);
    QWidget* window = panel->window();
    VolumeHUDContent* content = panel->content();
    // The child count after the first show is the baseline for the check that shows add nothing.
    const auto children = window->findChildren<QObject*>().size();
    for (int i = 0; i < 40; ++i) {
        // Each third step waits 1600 ms and the others 300 ms. Levels cycle in steps of 0.05, and
        // every fourth show is muted.
        vt.loop.advance(milliseconds(i % 3 == 0 ? 1600 : 300));  // some shows after a hide, some during
        hud->show("App " + std::to_string(i), 0.05f * static_cast<float>(i % 30), i % 4 == 0, std::nullopt, 2.0f);
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(panel->window(), window);
    EXPECT_EQ(panel->content(), content);
    EXPECT_EQ(window->findChildren<QObject*>().size(), children) << "nothing is added per show";
    EXPECT_EQ(content->view().title, "App 39");
    EXPECT_TRUE(window->isVisible());
    // The last show, i = 39, came right after a 1600 ms wait. A further 1450 ms covers the time it
    // stays shown plus the 250 ms fade.
    vt.loop.advance(milliseconds(1200 + 250));
    EXPECT_FALSE(window->isVisible()) << "hidden 0.25 s after the fade began";
}

TEST_F(VolumeHUDPanelTest, TheBarFillsItsShareOfTheTrack) {
    VolumeHUDContent content(artwork());
    const int row = barRow(content);
    // 240 − 16 − 56 gives a track of 168 pixels, so a half bar should put about 84 accent pixels
    // in the row.
    const int track = 240 - 16 - (16 + 28 + 12);
    struct Case {
        const char* name;
        VolumeHUDView view;
        double share;
    };
    const Case cases[] = {
        {"1.5 of 1.5 is full", {"Output volume", 1.5f, false, std::nullopt, 1.5f}, 1.0},
        {"1.0 of 2.0 is half", {"Music", 1.0f, false, std::nullopt, 2.0f}, 0.5},
        {"above the maximum fills once", {"Output volume", 3.0f, false, std::nullopt, 1.5f}, 1.0},
        {"muted is empty", {"Output volume", 1.2f, true, std::nullopt, 1.5f}, 0.0},
        {"maximum 0 is empty", {"Output volume", 1.2f, false, std::nullopt, 0.0f}, 0.0},
        {"a message has no bar", {"No presets saved yet", -1.0f, false, std::nullopt, 1.0f}, 0.0},
    };
    for (const Case& c : cases) {
        content.setView(c.view);
        const int filled = pixelsNear(render(content), row, blueAccent);
        // A tolerance of 3 pixels allows for the bar's soft ends. A level above the maximum fills
        // the bar once; muted, maximum 0 and a message level of −1 show no accent.
        EXPECT_NEAR(filled, c.share * track, 3) << c.name;
    }
}

TEST_F(VolumeHUDPanelTest, TitlesArePlainTextAndLongMessagesTakeTwoElidedLines) {
    VolumeHUDContent content(artwork());
    content.setView({"Preset: <b>Loud</b> & <i>clear</i>", -1.0f, false, std::nullopt, 1.0f});
    // Joining the lines with spaces shows the title's tags and ampersand are kept as literal text,
    // not read as markup.
    EXPECT_EQ(content.messageLines().join(' '), "Preset: <b>Loud</b> & <i>clear</i>") << "markup stays as typed";

    content.setView({"Preset: An evening with the windows open and the radio playing somewhere down the street",
                     -1.0f, false, std::nullopt, 1.0f});
    // A long message must wrap to exactly two lines, and the second must end with an ellipsis
    // character (U+2026).
    const QStringList lines = content.messageLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Preset: An evening"));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();

    content.setView({"Short", -1.0f, false, std::nullopt, 1.0f});
    EXPECT_EQ(content.messageLines(), QStringList{"Short"});
}

// The HUD over a desktop-like backdrop, as a user would see it.
void saveHUDScreenshot(const VolumeHUDView& view, ColorScheme scheme, const std::string& name) {
    // Returns before building a panel when no folder is named, so the screenshot test writes
    // nothing then.
    const char* folder = std::getenv("TEMBREL_SCREENSHOTS");
    if (!folder || !*folder) return;
    QtVolumeHUDPanel panel(artwork());
    // The scheme is applied to the window before the view is set.
    applyColorScheme(panel.window(), scheme, blueAccent);
    panel.content()->setView(view);
    const qreal scale = 2;
    // A canvas of 360×140 logical pixels at 2×, which is 720×280 pixels.
    QImage image(QSize(360, 140) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    QLinearGradient desktop(0, 0, 360, 140);
    desktop.setColorAt(0, scheme == ColorScheme::dark ? QColor(30, 40, 70) : QColor(150, 190, 230));
    desktop.setColorAt(1, scheme == ColorScheme::dark ? QColor(70, 40, 60) : QColor(230, 200, 170));
    painter.fillRect(QRectF(0, 0, 360, 140), desktop);
    // (360 − 240) / 2 = 60 and (140 − 64) / 2 = 38, so the 240×64 content sits centred on the
    // backdrop.
    panel.content()->render(&painter, QPoint(60, 38));
    painter.end();
    QDir().mkpath(folder);
    // A failed save fails the test.
    ASSERT_TRUE(image.save(QDir(folder).filePath(QString::fromStdString("hud-" + name + ".png"))));
}

TEST_F(VolumeHUDPanelTest, Screenshots) {
    struct Form {
        const char* name;
        VolumeHUDView view;
    };
    const Form forms[] = {
        {"output-level", {"Output volume", 1.125f, false, std::nullopt, 1.5f}},
        {"app-level", {"Music", 1.3f, false, AppIcon{"music"}, 2.0f}},
        {"muted", {"Output volume", 0.6f, true, std::nullopt, 1.5f}},
        {"message", {"This app isn't playing audio", -1.0f, false, std::nullopt, 1.0f}},
        {"message-two-lines",
         {"Preset: Late evening with the windows open & the radio on", -1.0f, false, std::nullopt, 1.0f}},
    };
    for (const Form& f : forms) {
        saveHUDScreenshot(f.view, ColorScheme::light, std::string(f.name) + "-light");
        saveHUDScreenshot(f.view, ColorScheme::dark, std::string(f.name) + "-dark");
    }
    // Marks the test as passed even when no folder is set and nothing was checked.
    SUCCEED();
}

}  // namespace
}  // namespace tembrel
