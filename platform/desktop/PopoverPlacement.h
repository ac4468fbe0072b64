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

// Where a panel opened from a button goes (the settings from the gear, in the
// popover or a window), in global coordinates: centred below the button when
// it fits there, else above it when it fits there, else on the side with more
// room, cut to that room; never taller than the usable area, always inside it.
// A panel given less than its size scrolls inside. Where neither side leaves
// `leastHeight`, the panel keeps that much and lies over the button.
QRect panelFrame(QSize size, QRect button, QRect available, int leastHeight);

}  // namespace tembrel
