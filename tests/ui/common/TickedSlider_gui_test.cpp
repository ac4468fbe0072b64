/*
 * Drives a TickedSlider with synthetic mouse events and checks what it reports through its
 * callback. A drag reports the press and every move, with values near 1 snapped to exactly 1, and
 * nothing after the release. setValue reports nothing, and an empty range takes a press without
 * fault.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <vector>

#include "support/QtApplication.h"
#include "ui/common/TickedSlider.h"

namespace tembrel {
namespace {

// Builds a mouse event at height 10; a move names no changing button, while a press or release
// names the left one, and `buttons` gives the held state.
void send(QWidget& w, QEvent::Type type, double x, Qt::MouseButtons buttons) {
    const QPointF pos(x, 10);
    QMouseEvent e(type, pos, w.mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

struct SliderFixture : ::testing::Test {
    // Members are built in declaration order, so this runs before the slider below is constructed.
    QApplication& app = test::qtApplication();  // before any widget
    std::vector<float> reported;
    // Range 0…2 with a snap distance of 0.06; each report is appended to `reported`.
    TickedSlider slider{0, 2, 0.06f, [this](float v) { reported.push_back(v); }};
};

TEST_F(SliderFixture, ADragReportsEveryMoveAndSnapsNearOne) {
    slider.resize(210, 20);
    slider.setValue(0.2f);
    // Knob travel runs from x 5 to 205 over 0…2: x = 5 + 100·v; the press is off the knob.
    send(slider, QEvent::MouseButtonPress, 55, Qt::LeftButton);  // 0.5
    EXPECT_TRUE(slider.isDragging());
    for (double x : {80.0, 100.0, 102.0, 104.0, 108.0, 130.0})  // 0.75, 0.95, 0.97, 0.99, 1.03, 1.25
        send(slider, QEvent::MouseMove, x, Qt::LeftButton);
    send(slider, QEvent::MouseButtonRelease, 130, Qt::NoButton);
    EXPECT_FALSE(slider.isDragging());
    // Moves after the release report nothing.
    send(slider, QEvent::MouseMove, 150, Qt::NoButton);

    // Traced from the x values above: 0.95, 0.97, 0.99 and 1.03 are all less than 0.06 from 1 and
    // snap, while 0.75 and 1.25 are reported as they are.
    const std::vector<float> expected{0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.25f};
    ASSERT_EQ(reported.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(reported[i], expected[i], 1e-5) << i;
    for (std::size_t i : {2u, 3u, 4u, 5u}) EXPECT_EQ(reported[i], 1.0f) << i;  // exactly 1.0
    // The slider shows what its parent passes in, not what it reported.
    EXPECT_EQ(slider.value(), 0.2f);
}

TEST_F(SliderFixture, SettingTheValueReportsNothing) {
    slider.setValue(1.7f);
    slider.setValue(0.2f);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(slider.value(), 0.2f);
}

TEST_F(SliderFixture, AnEmptyRangeIsDrawnAndDraggedWithoutFault) {
    std::vector<float> seen;
    TickedSlider flat(1, 1, 0.06f, [&](float v) { seen.push_back(v); });
    flat.resize(210, 20);
    flat.setValue(1);
    (void)flat.grab();
    send(flat, QEvent::MouseButtonPress, 150, Qt::LeftButton);
    // With lower equal to upper, the press can only report the single value 1.
    EXPECT_EQ(seen, std::vector<float>{1.0f});
}

}  // namespace
}  // namespace tembrel
