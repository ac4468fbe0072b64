/*
 * Draws a fixed string word-wrapped from the top left in one of four StyledText colours, and
 * reports the height it needs for a given width so no line is clipped. Measuring and painting use
 * the same flags, so the height the layout reserves matches what is drawn.
 */
#include "ui/output/WrappedText.h"

#include <QPainter>
#include <climits>

#include "ui/common/ViewTheme.h"

namespace tembrel {

namespace {
constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

WrappedText::WrappedText(const QString& text, const QFont& font, StyledText::Style style, QWidget* parent)
    : QWidget(parent), text_(text), style_(style) {
    setFont(font);
    // Minimum vertically: the height may grow past the hint but not shrink below it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappedText::heightForWidth(int width) const {
    // std::max keeps the width at least 1, so a zero or negative width still measures; the INT_MAX
    // height lets the bounding rect take every wrapped line.
    return fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX), flags, text_).height();
}

QSize WrappedText::sizeHint() const {
    // Wide enough for a few words; the layout gives the real width.
    const int width = 240;
    return {width, heightForWidth(width)};
}

// At least 40 pixels wide and one line of the font tall.
QSize WrappedText::minimumSizeHint() const { return {40, fontMetrics().height()}; }

void WrappedText::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    QColor color;
    switch (style_) {
        case StyledText::Style::primary: color = primaryColor(scheme); break;
        case StyledText::Style::secondary: color = secondaryColor(scheme); break;
        case StyledText::Style::tertiary: color = tertiaryColor(scheme); break;
        case StyledText::Style::tint: color = tintOf(this); break;
    }
    QPainter painter(this);
    painter.setPen(color);
    painter.drawText(rect(), flags, text_);
}

}  // namespace tembrel
