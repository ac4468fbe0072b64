#pragma once

#include <QWidget>
#include <memory>

#include "app/DisplayParts.h"

namespace tembrel {

class ApplicationShell;

// The main window: titled "Tembrel", 500 × 720 content, centred when made,
// smaller on a screen with less room, always inside the screen's free area.
// Closing it only hides it; the program reuses it for its whole life.
class MainWindow final : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    static constexpr int contentWidth = 500;
    static constexpr int contentHeight = 720;

    MainWindow(QWidget* content, std::shared_ptr<ApplicationShell> application);

    bool isVisible() const override { return QWidget::isVisible(); }
    bool isKey() const override { return isActiveWindow(); }
    void makeKeyAndOrderFront() override;
    void orderOut() override { hide(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<ApplicationShell> application_;
};

}  // namespace tembrel
