/*
 * Draws one line of text in the colour its style picks from the widget's scheme, elided to the
 * widget's width. Each setter stores its state and schedules a repaint. Setters that change the
 * drawn width (text, uppercase) also call updateGeometry, so layouts ask sizeHint again.
 */
#include "ui/common/StyledText.h"

#include <QPainter>

#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

StyledText::StyledText(const QString& text, const QFont& font, Style style, QWidget* parent)
    : QWidget(parent), text_(text), style_(style) {
    setFont(font);
    // The height stays at the font's line height, and the width is free to grow or shrink.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StyledText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void StyledText::setStyle(Style style) {
    if (style == style_) return;
    style_ = style;
    update();
}

void StyledText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void StyledText::setUppercase(bool on) {
    uppercase_ = on;
    updateGeometry();
    update();
}

// Measuring and painting both go through this, so the size hint matches the uppercased text that
// is actually drawn.
QString StyledText::shown() const { return uppercase_ ? text_.toUpper() : text_; }

QSize StyledText::sizeHint() const {
    return {textWidth(this, shown()), fontMetrics().height()};
}

// A zero minimum width lets layouts squeeze the label, and paintEvent then elides it.
QSize StyledText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void StyledText::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    QColor color;
    switch (style_) {
        case Style::primary: color = primaryColor(scheme); break;
        case Style::secondary: color = secondaryColor(scheme); break;
        case Style::tertiary: color = tertiaryColor(scheme); break;
        case Style::tint: color = tintOf(this); break;
    }
    QPainter painter(this);
    painter.setPen(color);
    painter.drawText(rect(), static_cast<int>(alignment_), fittedText(this, shown(), width()));
}

}  // namespace tembrel
