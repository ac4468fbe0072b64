#include "platform/desktop/QtTrayStatusItem.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tembrel {

QtTrayStatusItem::QtTrayStatusItem(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click or the host's activate; the context and middle
        // buttons are not ours.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onActivated)
            onActivated();
    });
}

QtTrayStatusItem::~QtTrayStatusItem() { icon_->hide(); }

QIcon QtTrayStatusItem::tinted(const QIcon& mask) {
    if (mask.isNull()) return mask;
    const QColor colour = QApplication::palette().color(QPalette::WindowText);
    QIcon result;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = mask.pixmap(side, side);
        if (pixmap.isNull()) continue;
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), colour);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

void QtTrayStatusItem::setImage(const QIcon& image, bool isTemplate) {
    icon_->setIcon(isTemplate ? tinted(image) : image);
}

void QtTrayStatusItem::setToolTip(const QString& text) { icon_->setToolTip(text); }

void QtTrayStatusItem::setVisible(bool visible) { icon_->setVisible(visible); }

bool QtTrayStatusItem::isVisible() const { return icon_->isVisible(); }

std::optional<QRect> QtTrayStatusItem::geometry() const {
    const QRect rect = icon_->geometry();
    if (!rect.isValid() || rect.isEmpty()) return std::nullopt;
    return rect;
}

bool QtTrayStatusItemProvider::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::unique_ptr<StatusItem> QtTrayStatusItemProvider::makeStatusItem() { return std::make_unique<QtTrayStatusItem>(); }

}  // namespace tembrel
