#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

class QImage;

namespace tembrel {

// One icon image as a tray host reads it: width, height and the pixels as
// ARGB32 in network byte order (D-Bus signature (iiay)).
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;

    static StatusNotifierPixmap fromImage(const QImage& image);
};

using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// The tool tip: icon name, icon images, title and text (signature (sa(iiay)ss)).
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps pixmaps;
    QString title;
    QString text;
};

// Registers both types with Qt's D-Bus marshalling; safe to call more than once.
void registerStatusNotifierTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);

}  // namespace tembrel

Q_DECLARE_METATYPE(tembrel::StatusNotifierPixmap)
Q_DECLARE_METATYPE(tembrel::StatusNotifierToolTip)
