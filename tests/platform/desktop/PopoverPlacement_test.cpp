/*
 * Checks the two placement functions against worked rectangles. popoverFrame centres a popover on
 * an icon, or on the pointer when there is none, and opens it below, or above when below would
 * leave the available area. panelFrame does the same for a panel beside a button, but may cut the
 * panel's height to fit the larger side. Each frame is compared whole, and panel frames must also
 * lie inside the area.
 */
#include "platform/desktop/PopoverPlacement.h"

#include <gtest/gtest.h>

namespace tembrel {
namespace {

TEST(PopoverPlacement, BelowOrAboveTheIconOrPointerAndAlwaysOnScreen) {
    const QRect screen(0, 28, 1280, 772);  // a 28-pixel panel at the top
    const QSize popover(360, 500);
    struct Case {
        const char* name;
        std::optional<QRect> anchor;
        QPoint pointer;
        QRect available;
        QRect expected;
    };
    // Worked: an icon at x 600 and 24 wide centres at 612, and 612 - 180 = 432; its lower edge, 2
    // + 24 = 26, plus 4 gives y 30. At x 1250 the centred frame would pass 1280, so x becomes 1280
    // - 360 = 920. At x 4 it would start at -164, so x becomes 0.
    const std::vector<Case> cases = {
        {"centred below an icon in a top panel", QRect(600, 2, 24, 24), {}, screen, QRect(432, 30, 360, 500)},
        {"pushed left at the right edge", QRect(1250, 2, 24, 24), {}, screen, QRect(920, 30, 360, 500)},
        {"pushed right at the left edge", QRect(4, 2, 24, 24), {}, screen, QRect(0, 30, 360, 500)},
        {"above an icon in a bottom panel", QRect(1200, 776, 24, 24), {}, QRect(0, 0, 1280, 772),
         QRect(920, 272, 360, 500)},
        {"no icon: below the pointer", std::nullopt, QPoint(300, 100), screen, QRect(120, 105, 360, 500)},
        {"no icon, pointer low: above it", std::nullopt, QPoint(300, 700), screen, QRect(120, 196, 360, 500)},
        {"taller than the screen: top kept on screen", QRect(600, 2, 24, 24), {}, QRect(0, 28, 1280, 300),
         QRect(432, 28, 360, 500)},
        {"second screen to the right", QRect(2000, 0, 22, 22), {}, QRect(1280, 0, 1920, 1080),
         QRect(1831, 26, 360, 500)},
    };
    for (const Case& c : cases) {
        const QRect frame = popoverFrame(popover, c.anchor, c.pointer, c.available);
        EXPECT_EQ(frame, c.expected) << c.name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                     << frame.height();
    }
}


TEST(PanelPlacement, BelowTheButtonElseAboveElseCutToTheLargerSideAndNeverOffTheArea) {
    const QSize panel(300, 560);
    const QRect area(0, 0, 1280, 800);
    struct Case {
        const char* name;
        QRect button;
        QRect available;
        QRect expected;
    };
    // Worked: the button centre 500 + 13 = 513, minus 150, gives x 363, and the panel opens below
    // at 126 + 4 = 130. With the button at y 380 the room below is 800 - 410 = 390 and above is
    // 380 - 4 = 376, so the panel is cut to 390. At y 430 the room above, 426, beats the room
    // below, 340.
    const std::vector<Case> cases = {
        {"room below: below, centred", QRect(500, 100, 26, 26), area, QRect(363, 130, 300, 560)},
        {"no room below: above", QRect(500, 700, 26, 26), area, QRect(363, 136, 300, 560)},
        {"gear of a popover above a bottom tray: cut to the room below", QRect(1100, 380, 26, 26), area,
         QRect(963, 410, 300, 390)},
        {"more room above: cut to it", QRect(1100, 430, 26, 26), area, QRect(963, 0, 300, 426)},
        {"at the right edge: pushed left", QRect(1260, 100, 20, 20), area, QRect(980, 124, 300, 560)},
        {"area shorter than the panel: cut to the room below", QRect(500, 2, 26, 26), QRect(0, 28, 1280, 500),
         QRect(363, 32, 300, 496)},
        {"neither side leaves the least height: over the button", QRect(500, 60, 26, 26), QRect(0, 0, 1280, 150),
         QRect(363, 0, 300, 150)},
        {"second screen, panel at the bottom", QRect(2000, 1000, 26, 26), QRect(1280, 0, 1920, 1050),
         QRect(1863, 436, 300, 560)},
    };
    for (const Case& c : cases) {
        // 200 is the least height a side must leave. In the 150-high area, the rooms are 60 below
        // and 56 above, so neither side qualifies and the panel covers the whole area over the
        // button.
        const QRect frame = panelFrame(panel, c.button, c.available, 200);
        EXPECT_EQ(frame, c.expected) << c.name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                     << frame.height();
        EXPECT_TRUE(c.available.contains(frame)) << c.name;
    }
}

}  // namespace
}  // namespace tembrel
