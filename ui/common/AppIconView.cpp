/*
 * Holds one application's icon as a pixmap fetched in setIcon. The pixmap is painted scaled to the
 * square at a fixed opacity, and the fallback symbol is painted when the pixmap is null.
 */
#include "ui/common/AppIconView.h"

#include <QPainter>

#include "ui/common/AppIconImage.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

AppIconView::AppIconView(int size, qreal opacity, QWidget* parent) : QWidget(parent), size_(size), opacity_(opacity) {
    setFixedSize(size, size);
}

void AppIconView::setIcon(const std::optional<AppIcon>& icon) {
    // The list republishes every few seconds; look the icon up only when it changed.
    if (loaded_ && icon == icon_) return;
    loaded_ = true;
    icon_ = icon;
    pixmap_ = appIconPixmap(icon_, size_, devicePixelRatioF());
    update();
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity_);
    if (!pixmap_.isNull()) {
        painter.drawPixmap(rect(), pixmap_);
    } else {
        SymbolRegistry::paint(painter, rect(), "app.dashed", secondaryColor(colorSchemeOf(this)));
    }
}

}  // namespace tembrel
