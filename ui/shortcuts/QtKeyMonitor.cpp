#include "ui/shortcuts/QtKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "ui/shortcuts/QtKeyEvents.h"

namespace tembrel {

QtKeyMonitor::QtKeyMonitor(std::function<void(const KeyEvent&)> handler, std::function<void()> beep)
    : handler_(std::move(handler)), beep_(std::move(beep)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QtKeyMonitor::~QtKeyMonitor() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

KeyMonitorFactory QtKeyMonitor::factory(std::function<void()> beep) {
    return [beep = std::move(beep)](std::function<void(const KeyEvent&)> handler) -> std::unique_ptr<KeyMonitor> {
        return std::make_unique<QtKeyMonitor>(std::move(handler), beep);
    };
}

bool QtKeyMonitor::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Accepted, the press comes to us as a key press instead of
            // triggering a shortcut.
            event->accept();
            return true;
        case QEvent::KeyPress: {
            const auto& press = static_cast<const QKeyEvent&>(*event);
            if (isModifierOnlyKey(press)) return true;
            const std::optional<KeyEvent> key = keyEventFromQt(press);
            if (!key) {
                if (beep_) beep_();
                return true;
            }
            // The handler may end the recording, and with it this monitor:
            // nothing of this object is touched after the call.
            auto handler = handler_;
            handler(*key);
            return true;
        }
        default: return false;
    }
}

}  // namespace tembrel
