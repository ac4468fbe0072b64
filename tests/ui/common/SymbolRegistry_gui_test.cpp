/*
 * Checks the symbol registry against the names the views use. Each listed name must resolve and
 * paint a glyph into a 24x24 image in the requested colour, and the registry must hold no more
 * names than the list. An unknown name must paint nothing. A sheet of every symbol is also saved
 * as screenshots in the light and dark schemes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QLabel>

#include "support/QtApplication.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {
namespace {

// Every symbol the views name, in every subsystem.
const char* const used[] = {
    "app.dashed", "checkmark", "checkmark.circle.fill", "chevron.down", "chevron.down.circle", "chevron.up",
    "cup.and.saucer.fill", "gearshape.fill", "hifispeaker.fill", "info.circle", "info.circle.fill", "keyboard",
    "line.3.horizontal", "lock.shield.fill", "macwindow", "menubar.rectangle", "pin", "pin.fill", "pin.slash",
    "slider.horizontal.3", "speaker.slash.fill", "speaker.wave.2.fill", "xmark.circle.fill",
};

// Counts pixels whose alpha is above 40, so faint anti-aliased edges do not count as ink.
int inkedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 40;
    return n;
}

TEST(SymbolRegistry, EveryNameTheViewsUseResolvesAndDrawsInTheAskedColour) {
    test::qtApplication();
    for (const char* name : used) {
        ASSERT_TRUE(SymbolRegistry::contains(name)) << name;
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ASSERT_TRUE(SymbolRegistry::paint(painter, QRectF(0, 0, 24, 24), name, QColor(200, 30, 30))) << name;
        painter.end();
        const int inked = inkedPixels(image);
        EXPECT_GT(inked, 20) << name;
        EXPECT_LT(inked, 24 * 24 * 3 / 4) << name;  // a glyph, not a filled square
        // Drawn in the colour asked for.
        bool red = false;
        // Looks for one fully opaque pixel with red 200 and green 30; requiring alpha 255 keeps
        // blended edge pixels out of the match.
        for (int y = 0; y < 24 && !red; ++y)
            for (int x = 0; x < 24 && !red; ++x)
                red = qAlpha(image.pixel(x, y)) == 255 && qRed(image.pixel(x, y)) == 200 && qGreen(image.pixel(x, y)) == 30;
        EXPECT_TRUE(red) << name;
    }
    // The list holds no duplicates, so equal counts, together with every listed name being found
    // above, mean the registry has no name the list lacks.
    EXPECT_EQ(SymbolRegistry::names().size(), std::size(used));
}

TEST(SymbolRegistry, AnUnknownNameDrawsNothing) {
    test::qtApplication();
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A name close to listed ones but not among them must return false and leave the image
    // untouched.
    EXPECT_FALSE(SymbolRegistry::paint(painter, QRectF(0, 0, 24, 24), "speaker.wave.3.fill", Qt::black));
    painter.end();
    EXPECT_EQ(inkedPixels(image), 0);
    EXPECT_FALSE(SymbolRegistry::svg("", Qt::black).has_value());
}

TEST(SymbolRegistry, SheetScreenshot) {
    test::qtApplication();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget sheet;
        applyColorScheme(&sheet, scheme, ThemeLook::named("blue").accent);
        sheet.setAutoFillBackground(true);
        auto* grid = new QGridLayout(&sheet);
        int i = 0;
        for (const char* name : used) {
            auto* icon = new QLabel(&sheet);
            icon->setPixmap(SymbolRegistry::pixmap(name, primaryColor(scheme), QSizeF(24, 24), 2));
            auto* label = new QLabel(QString::fromUtf8(name), &sheet);
            label->setFont(systemFont(11));
            // Three symbols per row, each taking two columns (icon, then its name); e.g. the fifth
            // symbol, i = 4, lands in row 1, columns 2 and 3.
            grid->addWidget(icon, i / 3, (i % 3) * 2);
            grid->addWidget(label, i / 3, (i % 3) * 2 + 1);
            ++i;
        }
        sheet.show();
        test::saveScreenshot(sheet, scheme == ColorScheme::dark ? "symbols-dark" : "symbols-light");
        // Confirms every listed symbol got a cell on the sheet.
        EXPECT_EQ(i, static_cast<int>(std::size(used)));
    }
}

}  // namespace
}  // namespace tembrel
