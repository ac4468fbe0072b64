/*
 * Sets up slim scroll views, and a scroll area whose size hints come from its content. The area
 * asks for the content's full size but can shrink to no height. On each resize it pins the
 * content's minimum width to the area's width.
 */
#include "ui/common/FittingScrollArea.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace tembrel {

void makeSlimScrollView(QScrollArea* scroll) {
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without a mark of its own it would be a Tab stop that shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Zero-height arrow buttons and transparent pages leave only the 7-pixel rounded handle.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 7px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.55); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    makeSlimScrollView(this);
    content->setAutoFillBackground(false);
    setWidget(content);
}

QSize FittingScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    QSize hint = content->sizeHint().expandedTo(content->minimumSizeHint());
    // For content whose height depends on its width, the height is asked for at the hinted width.
    if (content->hasHeightForWidth()) hint.setHeight(content->heightForWidth(hint.width()));
    return hint;
}

QSize FittingScrollArea::minimumSizeHint() const {
    const QWidget* content = widget();
    // A minimum height of zero lets the window become shorter than the content, which then
    // scrolls.
    return {content ? content->minimumSizeHint().width() : 0, 0};
}

void FittingScrollArea::resizeEvent(QResizeEvent* event) {
    if (QWidget* content = widget()) content->setMinimumWidth(event->size().width());
    QScrollArea::resizeEvent(event);
}

}  // namespace tembrel
