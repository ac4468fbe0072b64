#pragma once

#include <QObject>
#include <memory>

#include "app/input/ScrollEvent.h"

class QWheelEvent;

namespace tembrel {

class StatusItemScroll;

// The local scroll monitor: an application event filter that hands every
// wheel event to the tray-icon scrolling and swallows the ones it acted on.
// Pixel deltas count as precise, angle deltas as lines (120 to a notch).
class StatusItemScrollFilter final : public QObject {
    Q_OBJECT
public:
    explicit StatusItemScrollFilter(std::shared_ptr<StatusItemScroll> scroll, QObject* parent = nullptr);

    // Installs the filter on the application, once; it stays for the life of the process.
    void install();

    static ScrollEvent scrollEvent(const QWheelEvent& wheel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<StatusItemScroll> scroll_;
    bool installed_ = false;
};

}  // namespace tembrel
