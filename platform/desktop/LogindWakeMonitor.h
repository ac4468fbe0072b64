#pragma once

#include <QObject>

#include "platform/core/PassthroughSubject.h"
#include "platform/core/Publisher.h"

namespace tembrel {

// The system's did-wake notification: logind's PrepareForSleep(false) on the
// system bus. Only signals sent by logind's bus name are matched. Without a
// system bus nothing is sent, once logged.
class LogindWakeMonitor final : public QObject {
    Q_OBJECT

public:
    explicit LogindWakeMonitor(PassthroughSubject<Void>& didWake, QObject* parent = nullptr);

    bool isConnected() const { return connected_; }

private Q_SLOTS:
    void prepareForSleep(bool goingToSleep);

private:
    PassthroughSubject<Void>& didWake_;
    bool connected_ = false;
};

}  // namespace tembrel
