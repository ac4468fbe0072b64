#pragma once

#include <QWidget>
#include <functional>

#include "ui/common/model/TickedSliderModel.h"

namespace tembrel {

// The mixer's volume slider: a continuous slider with a tick above the track
// where 1.0 lies. It shows the value its parent passes in (setValue, which
// reports nothing) and reports every value the user sets, after the snap to
// 1.0, also when it equals the value shown. A press on the track moves the
// knob there; a press on the knob grabs it where it was hit and reports
// nothing until the pointer moves.
class TickedSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedHeight = 20;
    static constexpr double knobRadius = 5.5;

    TickedSlider(float lower, float upper, float snapThreshold, std::function<void(float)> onChange,
                 QWidget* parent = nullptr);

    float value() const { return value_; }
    void setValue(float value);
    const TickedSliderModel& model() const { return model_; }
    bool isDragging() const { return dragging_; }

    QSize sizeHint() const override { return {120, fixedHeight}; }
    QSize minimumSizeHint() const override { return {40, fixedHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void report(double x);
    bool isOnKnob(double x) const;

    TickedSliderModel model_;
    std::function<void(float)> onChange_;
    float value_ = 0;
    bool dragging_ = false;
    double grabOffset_ = 0;  // knob centre minus the pointer, kept through a drag
};

}  // namespace tembrel
