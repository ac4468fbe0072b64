/*
 * Places a popover or a settings panel as a rectangle in global coordinates: centred horizontally
 * on an anchor, put on one side of it, then moved into the usable area.
 */
#include "platform/desktop/PopoverPlacement.h"

#include <algorithm>

namespace tembrel {

namespace {
constexpr int gap = 4;
}

QRect popoverFrame(QSize size, std::optional<QRect> anchor, QPoint pointer, QRect available) {
    const QRect target = anchor ? *anchor : QRect(pointer, QSize(1, 1));
    // Below when the target's centre is at or above the area's middle: with the area from 0 to
    // 1080, an icon spanning 0 to 24 has centre 12, so the popover opens below.
    const bool below = target.top() + target.height() / 2 <= available.top() + available.height() / 2;
    QPoint topLeft(target.left() + target.width() / 2 - size.width() / 2,
                   below ? target.bottom() + 1 + gap : target.top() - gap - size.height());
    // Inside the usable area; a popover larger than the area keeps its top-left corner on screen.
    topLeft.setX(std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - size.width())));
    topLeft.setY(std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - size.height())));
    return QRect(topLeft, size);
}

QRect panelFrame(QSize size, QRect button, QRect available, int leastHeight) {
    const int roomBelow = available.bottom() - button.bottom() - gap;
    const int roomAbove = button.top() - available.top() - gap;
    const int wanted = std::min(size.height(), available.height());
    int height = wanted;
    int top = 0;
    if (roomBelow >= wanted) {
        top = button.bottom() + 1 + gap;
    } else if (roomAbove >= wanted) {
        top = button.top() - gap - wanted;
    } else {
        const bool below = roomBelow >= roomAbove;
        // Neither side fits: the panel takes the larger of its side's room and leastHeight (capped
        // at its size); with wanted 500, leastHeight 200, roomBelow 150 and roomAbove 100 it is
        // 200 tall below, and the clamp after lifts it 50 over the button.
        height = std::max(std::min(wanted, std::max(leastHeight, 0)), below ? roomBelow : roomAbove);
        top = below ? button.bottom() + 1 + gap : button.top() - gap - height;
    }
    top = std::max(available.top(), std::min(top, available.bottom() + 1 - height));
    int left = button.left() + button.width() / 2 - size.width() / 2;
    left = std::max(available.left(), std::min(left, available.right() + 1 - size.width()));
    return QRect(left, top, size.width(), height);
}

}  // namespace tembrel
