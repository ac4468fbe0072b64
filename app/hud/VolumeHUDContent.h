#pragma once

#include <QWidget>

#include "app/hud/VolumeHUDArtwork.h"
#include "app/hud/VolumeHUDView.h"

namespace tembrel {

// The HUD's one content widget, 240 × 64: icon, title and either the level
// bar with its value or a message of up to two lines. Texts are drawn as
// plain text and elided. Each show hands it new values; it is never rebuilt.
class VolumeHUDContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 240;
    static constexpr int height = 64;

    explicit VolumeHUDContent(VolumeHUDArtwork artwork, QWidget* parent = nullptr);

    void setView(const VolumeHUDView& view);
    const VolumeHUDView& view() const { return view_; }

    // The message split into the (at most two, the last elided) lines drawn.
    QStringList messageLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isDark() const;
    QColor primary() const;
    void paintBackground(QPainter& painter) const;
    void paintIcon(QPainter& painter, const QRectF& frame) const;
    void paintMessage(QPainter& painter, const QRectF& area) const;
    void paintLevel(QPainter& painter, const QRectF& area) const;

    VolumeHUDArtwork artwork_;
    VolumeHUDView view_;
};

}  // namespace tembrel
