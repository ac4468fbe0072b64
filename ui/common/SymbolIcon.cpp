/*
 * Shows one registry symbol without any interaction. Its colour, a hierarchical style or the tint,
 * is looked up from the palette at each paint, so a scheme change shows on the next repaint.
 */
#include "ui/common/SymbolIcon.h"

#include <QPainter>
#include <cmath>
#include <utility>

#include "ui/common/SymbolRegistry.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

SymbolIcon::SymbolIcon(std::string symbol, double glyphSize, Style style, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), glyphSize_(glyphSize), style_(style) {
    // The frame is the glyph size rounded up to whole pixels. A size of 13.5 gives a 14 × 14
    // widget, and paint fits the square drawing into it.
    const int side = static_cast<int>(std::ceil(glyphSize));
    setFixedSize(side, side);
}

void SymbolIcon::setSymbol(const std::string& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolIcon::setStyle(Style style) {
    if (style == style_) return;
    style_ = style;
    update();
}

void SymbolIcon::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    QColor c;
    switch (style_) {
        case Style::primary: c = primaryColor(scheme); break;
        case Style::secondary: c = secondaryColor(scheme); break;
        case Style::tertiary: c = tertiaryColor(scheme); break;
        case Style::tint: c = tintOf(this); break;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolRegistry::paint(painter, rect(), symbol_, c);
}

}  // namespace tembrel
