#pragma once

#include <QWidget>

#include "ui/common/ViewTheme.h"

namespace tembrel {

// The system's control-background colour of a colour scheme.
QColor controlBackgroundColor(ColorScheme scheme);

// A card of the setup and of the privacy notice: the control-background
// colour behind the content, clipped to a rounded rectangle with 8-point
// corners. The padding is the widget's contents margins.
class SetupCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 8;

    explicit SetupCard(int padding = 12, QWidget* parent = nullptr);

    void setFilled(bool filled);
    bool isFilled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool filled_ = true;
};

}  // namespace tembrel
