/*
 * Turns images into the pixel layout tray hosts read, and teaches Qt D-Bus how to write and read
 * the pixmap, the pixmap list and the tool tip. registerStatusNotifierTypes must run before any of
 * these crosses the bus. Each pair of stream operators must list the fields in the same order as
 * the D-Bus signature.
 */
#include "platform/desktop/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QImage>
#include <QtEndian>

namespace tembrel {

StatusNotifierPixmap StatusNotifierPixmap::fromImage(const QImage& image) {
    // Whatever the source format, ARGB32 holds each pixel as one quint32, 0xAARRGGBB.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierPixmap pixmap;
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    // Four bytes a pixel, so a 22 by 22 image needs 1936. Widening before multiplying keeps the
    // product out of int range.
    pixmap.argb.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    uchar* out = reinterpret_cast<uchar*>(pixmap.argb.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // Big-endian writing puts the bytes out as A, R, G, B on any host. A little-endian host
        // stores B, G, R, A in memory, so a raw copy would be wrong.
        for (int x = 0; x < argb.width(); ++x, out += 4) qToBigEndian<quint32>(line[x], out);
    }
    return pixmap;
}

void registerStatusNotifierTypes() {
    qDBusRegisterMetaType<StatusNotifierPixmap>();
    qDBusRegisterMetaType<StatusNotifierPixmaps>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    // Width, height, then bytes, to match (iiay).
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    // This order matches (sa(iiay)ss).
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

}  // namespace tembrel
