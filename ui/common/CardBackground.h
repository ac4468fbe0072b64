#pragma once

#include <QWidget>

#include "ui/common/ViewTheme.h"

class QGraphicsDropShadowEffect;

namespace tembrel {

// The card behind the output card, the application list and the banner: a
// flat fill clipped to a 14-point rounded rectangle, a hairline stroke and a
// soft shadow. Follows the colour scheme of the view tree it sits in.
class CardBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;

    // padding: the caller's padding between the card's edge and its content.
    explicit CardBackground(int padding, QWidget* parent = nullptr);

    ColorScheme colorScheme() const { return colorSchemeOf(this); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateShadow();
    QGraphicsDropShadowEffect* shadow_;
};

}  // namespace tembrel
