#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <memory>

#include "app/hud/VolumeHUDArtwork.h"
#include "app/hud/VolumeHUDContent.h"
#include "app/hud/VolumeHUDPanel.h"

namespace tembrel {

// The HUD's window: a frameless, translucent tool window, always on top and
// on every desktop, that takes no focus and lets clicks through; 240 × 64,
// centred 120 above the bottom of the primary screen's available area. The
// fade animates the window's opacity.
class QtVolumeHUDPanel final : public VolumeHUDPanel {
public:
    static constexpr int bottomOffset = 120;

    explicit QtVolumeHUDPanel(VolumeHUDArtwork artwork);
    ~QtVolumeHUDPanel() override;

    void present(const VolumeHUDView& view) override;
    void fadeOut(Duration duration) override;
    void orderOut() override;

    QWidget* window() const { return window_.get(); }
    VolumeHUDContent* content() const { return content_; }
    QPropertyAnimation* fadeAnimation() const { return fade_; }

private:
    void placeOnScreen();
    void makeStickyOnX11();

    std::unique_ptr<QWidget> window_;
    VolumeHUDContent* content_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
    bool windowPropertiesSet_ = false;
};

}  // namespace tembrel
