#pragma once

#include <QColor>
#include <QWidget>

#include "ui/common/ViewTheme.h"

class QPainter;

namespace tembrel {

// The themed backdrop behind the window, the popover and the prompt: a solid
// fill, a band of accent colour fading from the top edge to the middle, and an
// accent glow from the bottom-trailing corner.
class AppBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr double glowRadius = 340;

    AppBackdrop(ColorScheme colorScheme, QColor accentColor, bool isPopover, QWidget* parent = nullptr);

    void setColorScheme(ColorScheme scheme);
    void setAccentColor(const QColor& accent);

    // The drawing, for views that paint the backdrop beneath their own content.
    static void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorScheme colorScheme_;
    QColor accentColor_;
    bool isPopover_;  // the drawing is the same for both
};

}  // namespace tembrel
