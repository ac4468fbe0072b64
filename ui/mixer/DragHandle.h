#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/workspace/RunningApplication.h"

namespace tembrel {

class AppIconView;

// The grip glyph and the application icon: one hit area that starts a drag
// once the pointer has moved far enough with the button held.
class DragHandle : public QWidget {
    Q_OBJECT
public:
    DragHandle(qreal iconOpacity, std::function<void()> onDragStart, QWidget* parent = nullptr);

    void setIcon(const std::optional<AppIcon>& icon);
    AppIconView* iconView() const { return icon_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onDragStart_;
    AppIconView* icon_;
    std::optional<QPoint> pressedAt_;
};

}  // namespace tembrel
