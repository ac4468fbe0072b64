#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "platform/core/RunLoop.h"

class QSocketNotifier;

namespace tembrel {

// Lets Qt's event loop drive our RunLoop: one single-shot timer armed at the
// loop's next deadline, re-armed whenever the loop changes. Work posted from
// other threads wakes the Qt loop through an eventfd, which stays valid for as
// long as any thread may still hold the wake-up hook.
class QtRunLoopHost final : public QObject {
    Q_OBJECT

public:
    explicit QtRunLoopHost(RunLoop& loop, QObject* parent = nullptr);
    ~QtRunLoopHost() override;
    QtRunLoopHost(const QtRunLoopHost&) = delete;
    QtRunLoopHost& operator=(const QtRunLoopHost&) = delete;

    RunLoop& loop() const { return loop_; }

private:
    class WakeChannel;

    void service();
    void rearm();
    void drainWakeChannel();

    RunLoop& loop_;
    QTimer timer_;
    std::shared_ptr<WakeChannel> wake_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tembrel
