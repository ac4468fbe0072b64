#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tembrel {

// Where a popover of the given size goes, in Qt's global coordinates (top-left
// origin, y down): centred below the tray icon's rectangle when there is one,
// else below the pointer; above it instead when the icon sits in the lower
// half of the screen (a panel at the bottom); always moved inside the
// screen's usable area.
QRect popoverFrame(QSize size, std::optional<QRect> anchor, QPoint pointer, QRect available);

}  // namespace tembrel
