/*
 * Puts the program's tray icon on the session bus as a StatusNotifierItem and announces it to the
 * watcher. The constructor registers the D-Bus types, attaches the adaptor that carries the
 * exported interface, and watches for a watcher taking its name. show exports the object, then
 * takes a bus name of its own, then announces; hide gives both up. The setters store the new state
 * and signal the host through the adaptor, and the host then reads it back as properties.
 */
#include "platform/desktop/StatusNotifierItem.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <atomic>

#include "platform/core/Log.h"
#include "platform/desktop/StatusNotifierItemAdaptor.h"

namespace tembrel {
namespace {

// Each item of the process gets a bus name of its own.
QString nextServiceName() {
    // The name joins the process id and a per-process counter, so items differ within a process
    // and across processes; for example, the second item of process 4711 gets the suffix
    // "-4711-2".
    static std::atomic<int> counter{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++counter);
}

}  // namespace

bool StatusNotifierItem::isWatcherPresent(const QDBusConnection& bus) {
    // Without a connection or a bus interface there is nothing to ask, so the answer is no.
    if (!bus.isConnected() || !bus.interface()) return false;
    // This is a blocking call; an error or timeout gives an invalid reply, which counts as no
    // watcher.
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService));
    return reply.isValid() && reply.value();
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString id, QString title, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      id_(std::move(id)),
      title_(std::move(title)),
      toolTip_(title_),
      serviceName_(nextServiceName()) {
    // The pixmap and tool-tip types must be known to Qt D-Bus before the adaptor's properties of
    // those types are marshalled.
    registerStatusNotifierTypes();
    // The adaptor becomes this object's child, and show exports it through ExportAdaptors.
    adaptor_ = new StatusNotifierItemAdaptor(*this);
    // A watcher that starts (or restarts) after us has not heard of us yet.
    watcherWatch_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcherWatch_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // A hidden item holds no bus name, so there is nothing to announce.
        if (shown_) registerWithWatcher();
    });
}

// Giving up the name and the object here is what makes the tray drop the icon.
StatusNotifierItem::~StatusNotifierItem() { hide(); }

bool StatusNotifierItem::show() {
    // A repeat call would register the object and the name a second time.
    if (shown_) return true;
    if (!bus_.isConnected()) return false;
    // The object goes up before the name, so a host that sees the name appear can reach the object
    // at once.
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) {
        logLine("Tembrel: the tray icon's object could not be put on the session bus");
        return false;
    }
    if (!bus_.registerService(serviceName_)) {
        // Undoing the object leaves nothing half-registered, so a later show starts over cleanly.
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        logLine("Tembrel: the tray icon's name could not be taken on the session bus");
        return false;
    }
    shown_ = true;
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::hide() {
    if (!shown_) return;
    shown_ = false;
    // The name goes first, the reverse of show, so the watcher drops the item before its object
    // disappears.
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(QString::fromLatin1(objectPath));
}

void StatusNotifierItem::setIconImages(const QList<QImage>& images) {
    pixmaps_.clear();
    // Null images are skipped. An empty list still signals the change and leaves the host with no
    // pixmaps.
    for (const QImage& image : images)
        if (!image.isNull()) pixmaps_.append(StatusNotifierPixmap::fromImage(image));
    Q_EMIT adaptor_->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text) {
    toolTip_ = text;
    Q_EMIT adaptor_->NewToolTip();
}

void StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                       QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    // The watcher's service and interface share one name; the only argument is this item's bus
    // name.
    call << serviceName_;
    // Never wait on the watcher: it may be slow, or live on this very thread.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // A failure is only logged. The item is announced again only when a watcher registers anew.
    connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            logLine("Tembrel: the tray did not take the icon: " + finished->error().message().toStdString());
        // deleteLater frees the call watcher once this slot has returned, not while it is still in
        // use.
        finished->deleteLater();
    });
}

}  // namespace tembrel
