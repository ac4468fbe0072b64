/*
 * Paints the setup's progress as a row of dots. progressDotsFilled decides which dots get the
 * accent colour; the rest use the secondary colour at a quarter of its alpha.
 */
#include "ui/setup/ProgressDots.h"

#include <QPainter>
#include <algorithm>

#include "ui/common/ViewTheme.h"
#include "ui/setup/model/SetupNavigation.h"

namespace tembrel {

ProgressDots::ProgressDots(int total, int current, const QColor& accentColor, QWidget* parent)
    : QWidget(parent), total_(std::max(0, total)), current_(current), accent_(accentColor) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProgressDots::setCurrent(int current) {
    current_ = current;
    update();
}

void ProgressDots::setAccentColor(const QColor& accent) {
    accent_ = accent;
    update();
}

std::vector<bool> ProgressDots::filled() const { return progressDotsFilled(total_, current_); }

QSize ProgressDots::sizeHint() const {
    // For example, 5 dots give 5 × 6 + 4 × 6 = 54. With 0 dots the formula gives −6, which is
    // clamped to 0.
    return {std::max(0, total_ * dotSize + (total_ - 1) * spacing), dotSize};
}

void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor idle = secondaryColor(colorSchemeOf(this));
    idle.setAlphaF(idle.alphaF() * 0.25f);
    const auto dots = filled();
    // The dots are centred vertically, and dot i starts at i × 12.
    const qreal top = (height() - dotSize) / 2.0;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        painter.setBrush(dots[i] ? accent_ : idle);
        painter.drawEllipse(QRectF(static_cast<qreal>(i) * (dotSize + spacing), top, dotSize, dotSize));
    }
}

}  // namespace tembrel
