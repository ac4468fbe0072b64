// The local scroll monitor: wheel events inside the application reach the
// tray-icon scrolling, and those over the icon are swallowed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include "app/input/StatusItemScroll.h"
#include "app/input/StatusItemScrollFilter.h"
#include "engine/settings/AppSettings.h"
#include "engine/devices/MasterVolumeStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/QtApplication.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

class WheelTarget : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        // Accepting the event keeps it from propagating further, so wheels counts only events that
        // reached this widget.
        event->accept();
    }
};

// The scroll geometry reports a fixed icon at 0,0 with size 24 and reads the pointer from mouse
// through this, so the members must stay in this order. The filter is built after the scroll it
// forwards to, and hudShows counts the HUD callback.
struct FilterRig {
    QApplication& app = test::qtApplication();  // before any widget
    test::VirtualTime vt;
    SimulatedAudioHardware hw{vt.loop};
    Preferences defaults;
    AppSettings settings{defaults};
    std::shared_ptr<MasterVolumeStore> master = MasterVolumeStore::create(nullptr, hw, defaults);
    ScreenPoint mouse{10, 10};
    int hudShows = 0;
    std::shared_ptr<StatusItemScroll> scroll = std::make_shared<StatusItemScroll>(
        settings, master, [this] { ++hudShows; },
        StatusItemScroll::Geometry{[] { return std::optional<ScreenRect>(ScreenRect{0, 0, 24, 24}); },
                                   [this] { return mouse; }});
    StatusItemScrollFilter filter{scroll};
    WheelTarget target;

    FilterRig() {
        settings.setScrollToAdjust(true);
        master->setGain(0.5f);
        filter.install();
        // A second install must not add a second filter; otherwise each wheel event would change
        // the volume twice.
        filter.install();  // once only
    }

    // The event is sent through QApplication, so the installed filter sees it before the target.
    // Its position does not matter, because the geometry reads mouse instead.
    void wheel(QPoint pixels, QPoint angle, bool inverted) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(&target, &event);
    }
};

TEST(StatusItemScrollFilter, WheelOverTheIconChangesTheVolumeOnceAndIsSwallowed) {
    struct Case {
        const char* name;
        QPoint pixels;
        QPoint angle;
        bool inverted;
        float expected;
    };
    // The expected values show that a 5-pixel delta moves the gain by 0.02, down for -5 unless the
    // inversion flips it. An angle-only notch of 120 moves it by 0.03, and inversion turns -120
    // into an increase. A horizontal-only event leaves 0.5 but is still swallowed.
    const Case cases[] = {
        {"pixels -5, inverted", {0, -5}, {0, -60}, true, 0.52f},
        {"pixels -5", {0, -5}, {0, -60}, false, 0.48f},
        {"one notch", {}, {0, 120}, false, 0.53f},
        {"one notch down, inverted", {}, {0, -120}, true, 0.53f},
        {"horizontal only", {}, {120, 0}, false, 0.5f},
    };
    for (const Case& c : cases) {
        FilterRig rig;
        rig.wheel(c.pixels, c.angle, c.inverted);
        EXPECT_FLOAT_EQ(rig.master->gain().value(), c.expected) << c.name;
        EXPECT_EQ(rig.target.wheels, 0) << c.name << ": swallowed";
    }
}

// A pointer outside the icon, or scrolling turned off in the settings, lets the event reach the
// widget, leaves the gain alone and shows no HUD.
TEST(StatusItemScrollFilter, OtherWheelEventsPassOn) {
    FilterRig away;
    away.mouse = {200, 200};
    away.wheel({}, {0, 120}, false);
    EXPECT_EQ(away.target.wheels, 1);
    EXPECT_EQ(away.master->gain().value(), 0.5f);

    FilterRig off;
    off.settings.setScrollToAdjust(false);
    off.wheel({}, {0, 120}, false);
    EXPECT_EQ(off.target.wheels, 1);
    EXPECT_EQ(off.master->gain().value(), 0.5f);
    EXPECT_EQ(off.hudShows, 0);
}

}  // namespace
}  // namespace tembrel
