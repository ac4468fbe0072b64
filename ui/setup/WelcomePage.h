#pragma once

#include <QWidget>

class QLabel;

#include "app/appearance/AppIconTheme.h"

namespace tembrel {

// The first page: the theme's artwork, the welcome and what the program does.
class WelcomePage : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePage(QWidget* parent = nullptr);
    // The artwork follows the current theme.
    void setTheme(AppIconTheme theme);

private:
    QLabel* artwork_;
};

}  // namespace tembrel
