#pragma once

#include <QMimeData>
#include <QString>
#include <string>

namespace tembrel {

// Our own drags carry their text under this type; the rows and drawer
// entries accept nothing else, so text dragged in from elsewhere is ignored.
inline const QString& dragPayloadType() {
    static const QString type = QStringLiteral("application/x-tembrel-drag-item");
    return type;
}

inline QMimeData* makeDragPayload(const std::string& text) {
    auto* mime = new QMimeData;
    mime->setData(dragPayloadType(), QByteArray::fromStdString(text));
    return mime;
}

inline bool isOwnDrag(const QMimeData* mime) { return mime && mime->hasFormat(dragPayloadType()); }

}  // namespace tembrel
