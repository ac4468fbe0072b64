/*
 * A square button that paints one registry symbol centred in its frame. The colour is chosen at
 * each paint from the button's state: the explicit colour or the secondary style, tertiary when
 * disabled, and brighter or primary while pressed or hovered. The enter and leave handlers keep
 * the hover flag that paint reads.
 */
#include "ui/common/SymbolButton.h"

#include <QPainter>
#include <utility>

#include "ui/common/FocusMark.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

SymbolButton::SymbolButton(std::string symbol, double glyphSize, int frame, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), glyphSize_(glyphSize), frame_(frame) {
    setFixedSize(frame, frame);
    // Tab focus only: clicking the button does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::setSymbol(const std::string& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolButton::setSymbolColor(const QColor& color) {
    color_ = color;
    update();
}

QSize SymbolButton::sizeHint() const { return {frame_, frame_}; }

void SymbolButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    QColor c = color_.isValid() ? color_ : secondaryColor(scheme);
    if (!isEnabled()) c = tertiaryColor(scheme);
    else if (isDown() || hovered_) c = color_.isValid() ? c.lighter(120) : primaryColor(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFocusMark(painter, this, 4);
    // A symbol at font size s is about s tall; the frame centres it.
    const QRectF glyph(QPointF((width() - glyphSize_) / 2, (height() - glyphSize_) / 2), QSizeF(glyphSize_, glyphSize_));
    SymbolRegistry::paint(painter, glyph, symbol_, c);
}

void SymbolButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SymbolButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace tembrel
