#pragma once

#include <QWidget>

#include "ui/common/StyledText.h"

namespace tembrel {

// Plain text wrapped over as many lines as the width needs, never truncated,
// in a hierarchical style of the view tree's colour scheme.
class WrappedText : public QWidget {
    Q_OBJECT
public:
    WrappedText(const QString& text, const QFont& font, StyledText::Style style, QWidget* parent = nullptr);

    const QString& text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    StyledText::Style style_;
};

}  // namespace tembrel
