#pragma once

#include <QObject>
#include <QSet>

#include "platform/core/RunLoop.h"

namespace tembrel {

// Switches the run loop's mode while a menu is open (tracking) or a modal
// window is shown (modal), since Qt's own timers do not pause around them.
// Install it on the application object; it watches every widget's show and hide.
class RunLoopModeTracker final : public QObject {
    Q_OBJECT

public:
    explicit RunLoopModeTracker(RunLoop& loop, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    RunLoop& loop_;
    QSet<QObject*> openMenus_;
    QSet<QObject*> openModals_;
};

}  // namespace tembrel
