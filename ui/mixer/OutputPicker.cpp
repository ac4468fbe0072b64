#include "ui/mixer/OutputPicker.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "ui/common/FocusMark.h"
#include "ui/common/TextFit.h"
#include "ui/common/WheelGuard.h"

namespace tembrel {

namespace {
// The shortest picker: about this many characters of the choice.
constexpr int leastCharacters = 10;
}  // namespace

OutputPicker::OutputPicker(QWidget* parent) : QComboBox(parent) {
    // Sized by a few characters, not by the longest device name.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(leastCharacters);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    leaveWheelUnlessFocused(this);
}

void OutputPicker::paintEvent(QPaintEvent*) {
    // As the platform paints it, with the choice elided to its field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The program's focus mark in place of the platform's.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fittedText(this, option.currentText, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    paintFocusMark(painter, this, 4);
}

}  // namespace tembrel
