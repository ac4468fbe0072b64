/*
 * Draws capsule bars in the accent colour, with heights from EqualizerGeometry for the current
 * level and bar profile, and animates between levels. The view listens to the level meter only
 * while it is shown. showEvent starts from the store's level without animation. Each new level
 * records the bars' present heights and restarts the animation, and currentBars() interpolates
 * from those heights. hideEvent cancels the subscription and ends any animation.
 */
#include "ui/header/EqualizerView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tembrel {

EqualizerView::EqualizerView(std::shared_ptr<LevelMeterStore> levelMeter, QColor accentColor,
                             std::vector<double> barProfile, QWidget* parent)
    : QWidget(parent), levelMeter_(std::move(levelMeter)), accent_(accentColor), profile_(std::move(barProfile)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::OutQuad);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
}

EqualizerView::~EqualizerView() { subscription_.cancel(); }

void EqualizerView::setAccentColor(const QColor& accent) {
    if (accent == accent_) return;
    accent_ = accent;
    update();
}

bool EqualizerView::isAnimating() const { return animation_->state() == QAbstractAnimation::Running; }

std::vector<EqualizerGeometry::Bar> EqualizerView::currentBars() const {
    std::vector<EqualizerGeometry::Bar> bars = EqualizerGeometry::bars(width(), height(), level_, profile_);
    // Interpolates only during an animation and while the bar count matches the recorded heights;
    // if the count differs, the target bars are drawn at once.
    if (progress_ < 1 && fromHeights_.size() == bars.size()) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const double h = fromHeights_[i] + (bars[i].height - fromHeights_[i]) * progress_;
            // Each interpolated bar is centred again vertically; with a height of 20 and h = 8 it
            // starts at y = 6.
            bars[i].y = (height() - h) / 2;
            bars[i].height = h;
        }
    }
    return bars;
}

void EqualizerView::setLevel(float level) {
    // An unchanged level leaves a running animation alone instead of restarting it.
    if (level == level_) return;
    // The new animation starts from where the bars stand now.
    fromHeights_.clear();
    // Recorded before level_ changes, because currentBars() still reads the old level and
    // progress.
    for (const auto& bar : currentBars()) fromHeights_.push_back(bar.height);
    level_ = level;
    progress_ = 0;
    animation_->stop();
    animation_->start();
}

void EqualizerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Returns while already subscribed, so a second show does not subscribe twice.
    if (subscription_.isActive() || !levelMeter_) return;
    // The store publishes its current level at once; the bars start from it.
    level_ = levelMeter_->level().value();
    // A progress of 1 draws the target bars with no interpolation.
    progress_ = 1;
    subscription_ = levelMeter_->level().sink([this](float level) { setLevel(level); });
}

void EqualizerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    subscription_.cancel();
    animation_->stop();
    // Progress is set back to 1, so the next show draws the bars without animation.
    progress_ = 1;
}

void EqualizerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor bottom = accent_;
    // Each bar fades from the full accent at its top to 55% opacity at its bottom.
    bottom.setAlphaF(0.55f);
    for (const auto& bar : currentBars()) {
        const QRectF r(bar.x, bar.y, bar.width, bar.height);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, accent_);
        fill.setColorAt(1, bottom);
        // A radius of half the shorter side makes each bar a capsule, or a circle when it is as
        // tall as it is wide.
        const double radius = std::min(r.width(), r.height()) / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(r, radius, radius);
        painter.fillPath(capsule, fill);
    }
}

}  // namespace tembrel
