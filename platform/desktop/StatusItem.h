#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Cancellable.h"

namespace tembrel {

// One turn of the wheel (or a touchpad swipe) over the tray icon.
struct StatusItemScrollEvent {
    float verticalDelta = 0;         // positive: away from the user
    bool hasPreciseDeltas = false;   // a touchpad's pixel deltas rather than wheel notches
    bool directionInverted = false;  // "natural" scrolling: the delta is already reversed
};

// The program's icon in the desktop's tray: an image, a click the owner
// handles, and where the host shows it when the host says. Made by a
// StatusItemProvider; removed from the tray when destroyed. Main thread only.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    StatusItem() = default;
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // A primary click (or the host's "activate") on the icon.
    std::function<void()> onActivated;
    // Scrolling over the icon; only hosts that report it call this.
    std::function<void(const StatusItemScrollEvent&)> onScroll;

    // A template image is a mask: the host (or this item) tints it to suit the
    // panel.
    virtual void setImage(const QIcon& image, bool isTemplate) = 0;
    // The name tools and screen readers give the icon.
    virtual void setToolTip(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // The icon's rectangle in global screen coordinates (top-left origin, y
    // down), when the host reports one.
    virtual std::optional<QRect> geometry() const = 0;
    // Whether a tray host of this icon's kind is there to show it now (a
    // panel that crashed or restarted takes it away). Kinds that cannot tell
    // say yes.
    virtual bool hasHost() const { return true; }
};

// Makes tray icons of one kind, and says whether a tray host is there to show
// them.
class StatusItemProvider {
public:
    virtual ~StatusItemProvider() = default;
    virtual bool isAvailable() const = 0;
    virtual std::unique_ptr<StatusItem> makeStatusItem() = 0;
    // Calls onChange on the main thread whenever a tray host may have come or
    // gone (ask isAvailable, and the icon's hasHost), until the subscription
    // ends. Kinds that cannot tell never call it.
    virtual Cancellable watchAvailability(std::function<void()> onChange) {
        (void)onChange;
        return {};
    }
};

}  // namespace tembrel
