#pragma once

#include <QObject>
#include <functional>

#include "ui/shortcuts/model/KeyMonitor.h"

namespace tembrel {

// A key monitor over the whole application: while it lives, every key press
// is handed to the handler and to nothing else, menu and window shortcuts
// included (their shortcut-override events are taken first). A key the
// recorder cannot name beeps; a modifier pressed on its own is swallowed.
class QtKeyMonitor final : public QObject, public KeyMonitor {
    Q_OBJECT
public:
    QtKeyMonitor(std::function<void(const KeyEvent&)> handler, std::function<void()> beep);
    ~QtKeyMonitor() override;

    static KeyMonitorFactory factory(std::function<void()> beep);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const KeyEvent&)> handler_;
    std::function<void()> beep_;
};

}  // namespace tembrel
