#include "platform/desktop/QtTrayStatusItem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <string>

// Xlib after Qt: its macros (Status, None, Bool) would break Qt's headers.
#include <X11/Xlib.h>

namespace tembrel {

namespace {

bool onX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Whether an XEmbed tray owns the system tray selection of our screen, asked
// on Qt's own X connection. Not through Qt's tray check: that also settles,
// once and for good, whether Qt's icons go over D-Bus, and would pick D-Bus
// for an icon made after a StatusNotifierWatcher has gone.
bool xembedTrayPresent() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    // Xlib keeps the atom once it has asked for it.
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0;
}

}  // namespace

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

bool QtTrayStatusItem::hasHost() const {
    return onX11() ? xembedTrayPresent() : QSystemTrayIcon::isSystemTrayAvailable();
}

std::optional<QRect> QtTrayStatusItem::geometry() const {
    const QRect rect = icon_->geometry();
    if (!rect.isValid() || rect.isEmpty()) return std::nullopt;
    return rect;
}

bool QtTrayStatusItemProvider::isAvailable() const {
    return onX11() ? xembedTrayPresent() : QSystemTrayIcon::isSystemTrayAvailable();
}

QtTrayStatusItemProvider::QtTrayStatusItemProvider() : desktopPalette_(QApplication::palette()) {}

std::unique_ptr<StatusItem> QtTrayStatusItemProvider::makeStatusItem() {
    return std::make_unique<QtTrayStatusItem>(desktopPalette_);
}

Cancellable QtTrayStatusItemProvider::watchAvailability(std::function<void()> onChange) {
    // Only X11 has trays of Qt's own kind (XEmbed), and Qt says nothing when
    // one comes or goes: ask the X server now and then (one round trip), and
    // speak only of a change.
    if (!onX11()) return {};
    auto* poll = new QTimer();
    poll->setInterval(static_cast<int>(trayPollInterval.count()));
    const QMetaObject::Connection heard = QObject::connect(
        poll, &QTimer::timeout, poll, [onChange = std::move(onChange), seen = xembedTrayPresent()]() mutable {
            const bool present = xembedTrayPresent();
            if (present == seen) return;
            seen = present;
            onChange();
        });
    poll->start();
    QPointer<QTimer> guard(poll);
    // Deleted on a later turn: the subscription may end inside the timer's own
    // signal. Only our own connection is cut, never what Qt keeps on the timer.
    return Cancellable([guard, heard] {
        QObject::disconnect(heard);
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

}  // namespace tembrel
