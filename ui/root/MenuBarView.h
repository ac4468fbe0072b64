#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/core/Cancellable.h"
#include "ui/common/ViewTheme.h"
#include "ui/root/model/PopoverHeight.h"
#include "ui/root/RootViewInputs.h"

class QPushButton;
class QScrollArea;

namespace tembrel {

class MixerColumn;
class RootHeader;

// The tray popover's content: the mixer in a narrower, denser form under a
// compact header, with a footer to restart or quit. It measures its header
// and its whole card column and reports the height it wants (see
// PopoverHeight) to the shell, which resizes the popover; the measurement
// runs a turn after a layout request, never inside a layout pass.
class MenuBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 360;

    struct Options {
        double maxHeight = 640;
        std::function<void(double)> onPreferredHeightChange;
        // How Quit ends the program; the application's quit when none is given.
        std::function<void()> quit;
    };

    MenuBarView(RootViewInputs inputs, Options options, QWidget* parent = nullptr);
    ~MenuBarView() override;

    RootHeader* header() const { return header_; }
    QWidget* headerBlock() const { return headerBlock_; }
    MixerColumn* column() const { return column_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QPushButton* restartButton() const { return restart_; }
    QPushButton* quitButton() const { return quit_; }
    const PopoverHeight& height() const { return height_; }
    double preferredHeight() const { return height_.preferredHeight(); }
    ColorScheme effectiveColorScheme() const;
    ThemeLook themeLook() const;
    // Measures now (tests; the view itself measures a turn after a layout request).
    void measure();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void scheduleMeasure();
    void applyPreferredHeight();

    RootViewInputs inputs_;
    Options options_;
    PopoverHeight height_;
    QWidget* frame_;
    QWidget* headerBlock_;
    RootHeader* header_;
    QScrollArea* scroll_;
    MixerColumn* column_;
    QPushButton* restart_;
    QPushButton* quit_;
    bool measurePending_ = false;
    bool restyling_ = false;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
