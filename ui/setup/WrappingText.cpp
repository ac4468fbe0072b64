/*
 * A plain-text, word-wrapping label whose text colour is set through its own palette: either the
 * explicit colour from setColor, or one derived from its style and the widget's colour scheme.
 * syncColor reruns on every palette change, so derived colours follow scheme switches. With a
 * maximum width, the size hints measure the longest line, so a centred label is only as wide as it
 * needs to be.
 */
#include "ui/setup/WrappingText.h"

#include <QEvent>
#include <algorithm>

#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

WrappingText::WrappingText(const QString& text, const QFont& font, Style style, QWidget* parent)
    : QLabel(parent), style_(style) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    setFont(font);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    syncColor();
}

QSize WrappingText::sizeHint() const {
    // Without wrapping or without a maximum width, QLabel's own hint applies.
    if (!wordWrap() || maximumWidth() >= QWIDGETSIZE_MAX) return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    int natural = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        natural = std::max(natural, textWidth(this, line));
    // The 1 point is rounding slack. For example, with no margins and a 360 maximum, a 250-point
    // longest line gives 251 wide, while a 500-point line is capped at 360 and its height is taken
    // at 360.
    const int w = std::min(natural + m.left() + m.right() + 1, maximumWidth());
    return {w, heightForWidth(w)};
}

QSize WrappingText::minimumSizeHint() const {
    if (!wordWrap()) return sizeHint();
    // At least six "M"s wide, capped at the maximum width, and one line tall.
    return {std::min(fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")), maximumWidth()),
            fontMetrics().height()};
}

int WrappingText::heightForWidth(int width) const {
    // The height is measured at the width the label can really take, so an offered width above the
    // maximum does not under-count the lines.
    return QLabel::heightForWidth(std::min(width, maximumWidth()));
}

void WrappingText::setStyle(Style style) {
    style_ = style;
    // Clearing the explicit colour lets the new style's colour apply.
    color_ = QColor();
    syncColor();
}

void WrappingText::setColor(const QColor& color) {
    color_ = color;
    syncColor();
}

void WrappingText::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) syncColor();
}

void WrappingText::syncColor() {
    QColor c = color_;
    if (!c.isValid()) {
        const ColorScheme scheme = colorSchemeOf(this);
        switch (style_) {
            case Style::primary: c = primaryColor(scheme); break;
            case Style::secondary: c = secondaryColor(scheme); break;
            case Style::tertiary: c = tertiaryColor(scheme); break;
            case Style::tint: c = tintOf(this); break;
        }
    }
    // Only the text role is our own; everything else follows the parent, and
    // setting an equal colour again would loop through PaletteChange.
    if (palette().color(QPalette::WindowText) == c && testAttribute(Qt::WA_SetPalette)) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    setPalette(p);
}

}  // namespace tembrel
