#include "platform/desktop/QtTrayStatusItem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace tembrel {

QtTrayStatusItem::QtTrayStatusItem(QPalette panelPalette, QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(this)), panelPalette_(std::move(panelPalette)) {
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click or the host's activate; the context and middle
        // buttons are not ours.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onActivated)
            onActivated();
    });
}

QtTrayStatusItem::~QtTrayStatusItem() { icon_->hide(); }

QIcon QtTrayStatusItem::tinted(const QIcon& mask, const QColor& colour) {
    if (mask.isNull()) return mask;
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
    icon_->setIcon(isTemplate ? tinted(image, panelPalette_.color(QPalette::WindowText)) : image);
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

QtTrayStatusItemProvider::QtTrayStatusItemProvider() : desktopPalette_(QApplication::palette()) {}

std::unique_ptr<StatusItem> QtTrayStatusItemProvider::makeStatusItem() {
    return std::make_unique<QtTrayStatusItem>(desktopPalette_);
}

Cancellable QtTrayStatusItemProvider::watchAvailability(std::function<void()> onChange) {
    // Only X11 has trays of Qt's own kind (XEmbed), and Qt says nothing when
    // one comes: ask it now and then. One round trip to the X server every
    // few seconds, and only while the window stands in for the tray.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return {};
    auto* poll = new QTimer();
    poll->setInterval(static_cast<int>(trayPollInterval.count()));
    QObject::connect(poll, &QTimer::timeout, poll, [onChange = std::move(onChange)] {
        if (QSystemTrayIcon::isSystemTrayAvailable()) onChange();
    });
    poll->start();
    QPointer<QTimer> guard(poll);
    // Deleted on a later turn: the subscription may end inside the timer's own signal.
    return Cancellable([guard] {
        if (guard) {
            guard->stop();
            guard->disconnect();
            guard->deleteLater();
        }
    });
}

}  // namespace tembrel
