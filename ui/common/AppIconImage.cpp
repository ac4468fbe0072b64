/*
 * Resolves an icon name to a pixmap, going through QPixmapCache keyed on name, size and device
 * pixel ratio.
 */
#include "ui/common/AppIconImage.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmapCache>

namespace tembrel {

QPixmap appIconPixmap(const std::optional<AppIcon>& icon, int size, qreal devicePixelRatio) {
    if (!icon || icon->name.empty()) return {};
    const QString name = QString::fromStdString(icon->name);
    // Looked up on every republish of the list: cached by name and size.
    const QString cacheKey = QStringLiteral("tembrel-app-icon:%1:%2:%3").arg(name).arg(size).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) return cached;
    QIcon qicon;
    // An absolute path that is not an existing file leaves qicon null, which yields a null pixmap.
    if (QFileInfo(name).isAbsolute()) {
        if (QFileInfo(name).isFile()) qicon = QIcon(name);
    } else {
        qicon = QIcon::fromTheme(name);
    }
    QPixmap pm;
    if (!qicon.isNull()) pm = qicon.pixmap(QSize(size, size), devicePixelRatio);
    QPixmapCache::insert(cacheKey, pm);
    return pm;
}

}  // namespace tembrel
