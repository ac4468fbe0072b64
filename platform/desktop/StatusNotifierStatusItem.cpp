#include "platform/desktop/StatusNotifierStatusItem.h"

#include <QApplication>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QPalette>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include "platform/desktop/QtTrayStatusItem.h"

namespace tembrel {

StatusNotifierStatusItem::StatusNotifierStatusItem(QDBusConnection bus, QColor panelText, QObject* parent)
    : QObject(parent),
      item_(std::move(bus), QStringLiteral("tembrel"), QStringLiteral("Tembrel")),
      panelText_(panelText) {
    item_.onActivate = [this](int, int) {
        if (onActivated) onActivated();
    };
    item_.onScroll = [this](int delta, const QString& orientation) { hostScrolled(delta, orientation); };
}

StatusNotifierStatusItem::~StatusNotifierStatusItem() = default;

void StatusNotifierStatusItem::setImage(const QIcon& image, bool isTemplate) {
    // Hosts draw the pixels as they come: a mask is tinted here, as the Qt tray does.
    const QIcon icon = isTemplate ? QtTrayStatusItem::tinted(image, panelText_) : image;
    QList<QImage> images;
    if (!icon.isNull())
        for (const int side : iconSides) images.append(icon.pixmap(QSize(side, side), 1.0).toImage());
    item_.setIconImages(images);
}

void StatusNotifierStatusItem::setToolTip(const QString& text) { item_.setToolTip(text); }

void StatusNotifierStatusItem::setVisible(bool visible) {
    if (visible)
        item_.show();
    else
        item_.hide();
}

bool StatusNotifierStatusItem::isVisible() const { return item_.isShown(); }

bool StatusNotifierStatusItem::hasHost() const { return item_.hasWatcher(); }

void StatusNotifierStatusItem::hostScrolled(int delta, const QString& orientation) {
    // Hosts differ in the case of the orientation's name.
    if (orientation.compare(QStringLiteral("vertical"), Qt::CaseInsensitive) != 0 || !onScroll) return;
    StatusItemScrollEvent event;
    event.verticalDelta = static_cast<float>(delta) / static_cast<float>(deltaPerNotch);
    onScroll(event);
}

StatusNotifierStatusItemProvider::StatusNotifierStatusItemProvider(QDBusConnection bus)
    : bus_(std::move(bus)), panelText_(QApplication::palette().color(QPalette::WindowText)) {}

bool StatusNotifierStatusItemProvider::isAvailable() const { return StatusNotifierItem::isWatcherPresent(bus_); }

std::unique_ptr<StatusItem> StatusNotifierStatusItemProvider::makeStatusItem() {
    return std::make_unique<StatusNotifierStatusItem>(bus_, panelText_);
}

Cancellable StatusNotifierStatusItemProvider::watchAvailability(std::function<void()> onChange) {
    // Owner changes cover a watcher that starts, one that goes (a panel that
    // crashed) and one replaced by another.
    auto* watch = new QDBusServiceWatcher(QString::fromLatin1(StatusNotifierItem::watcherService), bus_,
                                          QDBusServiceWatcher::WatchForOwnerChange);
    const QMetaObject::Connection heard = QObject::connect(
        watch, &QDBusServiceWatcher::serviceOwnerChanged, watch,
        [onChange = std::move(onChange)](const QString&, const QString&, const QString&) { onChange(); });
    QPointer<QDBusServiceWatcher> guard(watch);
    // Only our own connection is cut: Qt D-Bus keeps one of its own on the
    // watcher, which drops its name-owner hook when the watcher is destroyed.
    // Deleted on a later turn: the subscription may end inside the watcher's own signal.
    return Cancellable([guard, heard] {
        QObject::disconnect(heard);
        if (guard) guard->deleteLater();
    });
}

}  // namespace tembrel
