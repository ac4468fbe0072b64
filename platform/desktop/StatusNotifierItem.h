#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/desktop/StatusNotifierTypes.h"

class QDBusServiceWatcher;

namespace tembrel {

class StatusNotifierItemAdaptor;

// Our tray icon as a StatusNotifierItem on the session bus: the object at
// /StatusNotifierItem under a bus name of its own, announced to the
// StatusNotifierWatcher (again whenever a watcher appears). The tray host
// draws its images and calls Activate when it is clicked and Scroll when the
// wheel turns over it, both after hit-testing the icon itself. Main thread only.
class StatusNotifierItem final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* interfaceName = "org.kde.StatusNotifierItem";
    static constexpr const char* objectPath = "/StatusNotifierItem";

    // Whether a watcher owns its name on the bus: only then would a host show us.
    static bool isWatcherPresent(const QDBusConnection& bus);
    // The same on this item's bus.
    bool hasWatcher() const { return isWatcherPresent(bus_); }

    StatusNotifierItem(QDBusConnection bus, QString id, QString title, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus and announces it; false when the bus refused the object or the name.
    bool show();
    // Takes the item off the bus; the watcher drops it when the name goes.
    void hide();
    bool isShown() const { return shown_; }

    // The images the host picks from (by size); the host is told that they changed.
    void setIconImages(const QList<QImage>& images);

    const QString& serviceName() const { return serviceName_; }
    const QString& id() const { return id_; }
    const QString& title() const { return title_; }
    // What the host shows on hover; the title until set.
    void setToolTip(const QString& text);
    const QString& toolTip() const { return toolTip_; }
    const StatusNotifierPixmaps& pixmaps() const { return pixmaps_; }

    // Called by the host through the bus: a click at a screen point, and a
    // wheel turn (delta and "vertical" or "horizontal").
    std::function<void(int x, int y)> onActivate;
    std::function<void(int delta, const QString& orientation)> onScroll;

private:
    void registerWithWatcher();

    QDBusConnection bus_;
    QString id_;
    QString title_;
    QString toolTip_;
    QString serviceName_;
    StatusNotifierPixmaps pixmaps_;
    StatusNotifierItemAdaptor* adaptor_ = nullptr;
    QDBusServiceWatcher* watcherWatch_ = nullptr;
    bool shown_ = false;
};

}  // namespace tembrel
