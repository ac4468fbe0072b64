/*
 * Serves the tray host: each property is read from the item when the host asks for it, Activate
 * and Scroll go to the item's callbacks, and middle clicks and context-menu requests are ignored.
 */
#include "platform/desktop/StatusNotifierItemAdaptor.h"

#include "platform/desktop/StatusNotifierItem.h"

namespace tembrel {

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem& item)
    : QDBusAbstractAdaptor(&item), item_(item) {
    // Hosts read the changes after these signals; no property-change signals of Qt's own.
    setAutoRelaySignals(false);
}

QString StatusNotifierItemAdaptor::id() const { return item_.id(); }

QString StatusNotifierItemAdaptor::title() const { return item_.title(); }

StatusNotifierPixmaps StatusNotifierItemAdaptor::iconPixmap() const { return item_.pixmaps(); }

StatusNotifierToolTip StatusNotifierItemAdaptor::toolTip() const {
    StatusNotifierToolTip tip;
    // Only the title is filled in; the icon name, images and text stay empty.
    tip.title = item_.toolTip();
    return tip;
}

void StatusNotifierItemAdaptor::Activate(int x, int y) {
    // With no handler set, the click is dropped.
    if (item_.onActivate) item_.onActivate(x, y);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}

void StatusNotifierItemAdaptor::ContextMenu(int, int) {}

void StatusNotifierItemAdaptor::Scroll(int delta, const QString& orientation) {
    if (item_.onScroll) item_.onScroll(delta, orientation);
}

}  // namespace tembrel
