#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <vector>

#include "engine/devices/LevelMeterStore.h"
#include "platform/core/Cancellable.h"
#include "ui/header/model/EqualizerGeometry.h"

class QVariantAnimation;

namespace tembrel {

// The window header's level visualizer: rounded bars in the accent colour
// whose heights follow the level meter store, each change eased out over
// 0.09 s. It listens to the store only while it is visible, so an unseen
// window costs no drawing and runs no animation.
class EqualizerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 90;

    EqualizerView(std::shared_ptr<LevelMeterStore> levelMeter, QColor accentColor, std::vector<double> barProfile,
                  QWidget* parent = nullptr);
    ~EqualizerView() override;

    void setAccentColor(const QColor& accent);
    // The level the bars are heading for, and whether they are on their way.
    float level() const { return level_; }
    bool isAnimating() const;
    bool isListening() const { return subscription_.isActive(); }
    // The bars as drawn now.
    std::vector<EqualizerGeometry::Bar> currentBars() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setLevel(float level);

    std::shared_ptr<LevelMeterStore> levelMeter_;
    QColor accent_;
    std::vector<double> profile_;
    float level_ = 0;
    // Bar heights at the start of the running animation, and its progress.
    std::vector<double> fromHeights_;
    double progress_ = 1;
    QVariantAnimation* animation_;
    Cancellable subscription_;
};

}  // namespace tembrel
