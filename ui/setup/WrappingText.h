#pragma once

#include <QLabel>

#include "ui/common/StyledText.h"

namespace tembrel {

// Plain text that wraps onto as many lines as it needs, in a hierarchical
// style of the view tree's colour scheme (or the tint). Never rich text.
class WrappingText : public QLabel {
    Q_OBJECT
public:
    using Style = StyledText::Style;

    WrappingText(const QString& text, const QFont& font, Style style, QWidget* parent = nullptr);

    void setStyle(Style style);
    // A colour of its own instead of the style.
    void setColor(const QColor& color);

    // With a maximum width: as wide as its longest line, at most that width,
    // and as tall as the lines need there, so it also lays out right when
    // aligned (centred) inside a wider column.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void syncColor();

    Style style_;
    QColor color_;
};

}  // namespace tembrel
