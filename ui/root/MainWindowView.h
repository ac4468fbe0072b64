#pragma once

#include <QWidget>
#include <memory>

#include "engine/devices/LevelMeterStore.h"
#include "platform/core/Cancellable.h"
#include "ui/common/ViewTheme.h"
#include "ui/root/RootViewInputs.h"

class QScrollArea;

namespace tembrel {

class EqualizerView;
class MixerColumn;
class RootHeader;

// The main window's content: under the themed header (artwork, title, the
// display-mode toggle, the settings button and the level visualizer) a
// scrolling column of the output card, the application list card and the
// donation banner. It owns no data: it follows the stores and recolours at
// once when the theme or the appearance changes.
class MainWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 460;
    static constexpr int idealWidth = 500;
    static constexpr int minimumHeight = 620;
    static constexpr int idealHeight = 720;
    static constexpr int visualizerHeight = 44;
    static inline const std::vector<double> barProfile{0.28, 0.55, 0.85, 1.0, 0.85, 0.55, 0.28};

    MainWindowView(RootViewInputs inputs, std::shared_ptr<LevelMeterStore> levelMeterStore,
                   QWidget* parent = nullptr);
    ~MainWindowView() override;

    RootHeader* header() const { return header_; }
    EqualizerView* visualizer() const { return visualizer_; }
    MixerColumn* column() const { return column_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The scheme the view is drawn in: the chosen one, or the system's.
    ColorScheme effectiveColorScheme() const;
    ThemeLook themeLook() const;

    QSize sizeHint() const override { return {idealWidth, idealHeight}; }
    QSize minimumSizeHint() const override { return {minimumWidth, minimumHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    RootViewInputs inputs_;
    RootHeader* header_;
    EqualizerView* visualizer_;
    QScrollArea* scroll_;
    MixerColumn* column_;
    bool restyling_ = false;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
