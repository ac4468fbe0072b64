/*
 * Builds the recurring widgets of the setup pages: a header column, a scrolling column, option and
 * tip rows of wrapping texts, and a text-only button painted in the tint. Each builder returns a
 * new widget parented to the given parent. makeScrollingPage hands back its inner column layout
 * through the out-parameter so the caller can fill it. makeOptionRow takes over the caller's
 * switch into its row.
 */
#include "ui/setup/SetupPieces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/common/FittingScrollArea.h"
#include "ui/common/FocusMark.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"
#include "ui/setup/SwitchToggle.h"
#include "ui/setup/WrappingText.h"

namespace tembrel {

QWidget* makePageHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new WrappingText(title, systemFont(20, QFont::Bold), WrappingText::Style::primary, header));
    column->addWidget(new WrappingText(subtitle, systemFont(13), WrappingText::Style::secondary, header));
    return header;
}

// column must point at writable storage; it receives the layout owned by the content widget, which
// the scroll view owns once set.
QScrollArea* makeScrollingPage(QWidget* parent, QVBoxLayout** column) {
    auto* scroll = new QScrollArea(parent);
    makeSlimScrollView(scroll);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // The scroll view sizes the column by its height for the page's width;
    // the wrapped texts' minimum (at their narrowest) would leave blank space
    // below the last item.
    content->setMinimumHeight(1);
    auto* layout = new QVBoxLayout(content);
    // The 6 points sit on the trailing side, between the column and the always-shown vertical
    // scroll bar.
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(18);
    scroll->setWidget(content);
    *column = layout;
    return scroll;
}

QWidget* makeOptionRow(const QString& title, const QString& caption, SwitchToggle* toggle, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new WrappingText(title, systemFont(12, QFont::DemiBold), WrappingText::Style::primary, row));
    texts->addWidget(new WrappingText(caption, systemFont(11), WrappingText::Style::secondary, row));
    // Stretch 1 gives the text column all spare width, so the fixed-size switch stays at the
    // trailing edge.
    layout->addLayout(texts, 1);
    // From here the row owns the toggle, which is destroyed with the row.
    toggle->setParent(row);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

QWidget* makeTipRow(const std::string& symbol, const QString& title, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* box = new QWidget(row);
    // A fixed 20-point box keeps every tip row's texts starting at the same x, whatever the
    // symbol's own width.
    box->setFixedWidth(20);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 1, 0, 0);
    // The top alignment, the 1-point top margin and the stretch below keep the symbol near the
    // title's first line instead of centred on a text that wraps to several lines.
    boxLayout->addWidget(new SymbolIcon(symbol, 15, SymbolIcon::Style::tint, box), 0, Qt::AlignHCenter | Qt::AlignTop);
    boxLayout->addStretch(1);
    layout->addWidget(box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new WrappingText(title, systemFont(12, QFont::DemiBold), WrappingText::Style::primary, row));
    texts->addWidget(new WrappingText(text, systemFont(11), WrappingText::Style::secondary, row));
    layout->addLayout(texts, 1);
    return row;
}

PlainTintButton::PlainTintButton(const QString& title, double fontSize, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setFont(systemFont(fontSize));
    // Fixed in both directions, the button keeps its hint size instead of stretching in the
    // navigation row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize PlainTintButton::sizeHint() const {
    // Width is the measured title plus 2 points. Height is the font's line height but never under
    // 24; for example, a 16-point line height gives 24.
    return {textWidth(this, text()) + 2, std::max(fontMetrics().height(), 24)};
}

void PlainTintButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFocusMark(painter, this, 4);
    QColor c = tintOf(this);
    // While the button is held down, the tint drops to 60% opacity; this is its only pressed
    // feedback.
    if (isDown()) c.setAlphaF(0.6f);
    painter.setPen(c);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace tembrel
