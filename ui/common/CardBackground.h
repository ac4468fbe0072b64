#pragma once

#include <QMargins>
#include <QWidget>

#include "ui/common/ViewTheme.h"

namespace tembrel {

// The card behind the output card, the application list and the banner: a
// flat fill clipped to a 14-point rounded rectangle, a hairline stroke and a
// soft shadow. Follows the colour scheme of the view tree it sits in.
//
// The shadow is drawn inside the widget, in shadowMargins() around the card
// (a graphics effect would break the fades of the views inside), so callers
// subtract those margins from their own padding around the card.
class CardBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;
    static constexpr double shadowRadius = 10;
    static constexpr double shadowOffsetY = 3;

    // padding: between the card's edge and its content.
    explicit CardBackground(int padding, QWidget* parent = nullptr);

    static QMargins shadowMargins();
    ColorScheme colorScheme() const { return colorSchemeOf(this); }
    // The card itself, without its shadow.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tembrel
