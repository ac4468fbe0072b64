#include "ui/common/SmallSlider.h"

#include <QStyleOptionSlider>
#include <QStylePainter>

#include "ui/common/FocusMark.h"
#include "ui/common/WheelGuard.h"

namespace tembrel {

SmallSlider::SmallSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) { leaveWheelUnlessFocused(this); }

void SmallSlider::paintEvent(QPaintEvent*) {
    // As the platform paints it, with the program's focus mark in place of its own.
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);
    paintFocusMark(painter, this, height() / 2.0);
}

}  // namespace tembrel
