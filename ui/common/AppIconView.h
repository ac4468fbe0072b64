#pragma once

#include <QPixmap>
#include <QWidget>
#include <optional>

#include "platform/workspace/RunningApplication.h"

namespace tembrel {

// An application's icon in a square frame; the "app.dashed" symbol when the
// application has none or it cannot be found.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(int size, qreal opacity = 1, QWidget* parent = nullptr);

    void setIcon(const std::optional<AppIcon>& icon);
    bool showsFallback() const { return pixmap_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    qreal opacity_;
    std::optional<AppIcon> icon_;
    bool loaded_ = false;
    QPixmap pixmap_;
};

}  // namespace tembrel
