/*
 * Draws the recorder button itself: a 1-point rounded outline whose colour follows the recording
 * flag, a focus mark while idle, and the centred label. setRecording repaints only on a real
 * change. sizeHint is measured from the label, so a caller that changes the text must call
 * updateGeometry for the layout to take the new width.
 */
#include "ui/shortcuts/RecorderButton.h"

#include <QPainter>
#include <algorithm>

#include "ui/common/FocusMark.h"
#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

RecorderButton::RecorderButton(const QColor& accent, QWidget* parent) : QAbstractButton(parent), accent_(accent) {
    // The rounded design where the font has it; DejaVu otherwise.
    QFont font = systemFont(12, QFont::Medium);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void RecorderButton::setRecording(bool recording) {
    if (recording == recording_) return;
    recording_ = recording;
    update();
}

QColor RecorderButton::outlineColor() const {
    if (recording_) return accent_;
    QColor c = secondaryColor(colorSchemeOf(this));
    // The secondary colour at 35% of its own alpha, so an opaque colour ends at alpha 0.35.
    c.setAlphaF(c.alphaF() * 0.35f);
    return c;
}

QSize RecorderButton::sizeHint() const {
    // The label counts as at least 90 wide, plus 8 points each side: a 40-point label gives 106, a
    // 120-point one 136; the height is the line height plus 4 above and below.
    return {std::max(90, textWidth(this, text())) + 16, fontMetrics().height() + 8};
}

void RecorderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel so the 1-pixel pen lands on whole pixels instead of straddling the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // While it records, the accent outline is the mark already.
    if (!recording_) paintFocusMark(painter, this, 6);
    QColor textColor = primaryColor(colorSchemeOf(this));
    // While pressed, the label drops to 60% of its alpha.
    if (isDown()) textColor.setAlphaF(textColor.alphaF() * 0.6f);
    painter.setPen(textColor);
    painter.setFont(font());
    // The same 8 and 4 point insets as sizeHint, so a label at its hinted width fits exactly.
    painter.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignCenter, text());
}

}  // namespace tembrel
