#pragma once

#include <QAbstractButton>

#include "app/appearance/AppIconTheme.h"

namespace tembrel {

// A theme's application icon, 48 points with 10-point corners, ringed in the
// theme's colour while it is the current theme, over the theme's name.
class ThemeTile : public QAbstractButton {
    Q_OBJECT
public:
    ThemeTile(AppIconTheme theme, QWidget* parent = nullptr);

    AppIconTheme theme() const { return theme_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconTheme theme_;
    bool current_ = false;
};

}  // namespace tembrel
