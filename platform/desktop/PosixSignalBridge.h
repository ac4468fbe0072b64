#pragma once

#include <signal.h>

#include <QObject>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace tembrel {

// Turns POSIX signals into calls on the main thread: the handler only writes
// the signal number into a pipe, and the Qt loop reads it and calls onSignal.
// One bridge at a time; the previous dispositions are restored when it goes.
class PosixSignalBridge final : public QObject {
    Q_OBJECT

public:
    PosixSignalBridge(std::vector<int> signals, std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~PosixSignalBridge() override;
    PosixSignalBridge(const PosixSignalBridge&) = delete;
    PosixSignalBridge& operator=(const PosixSignalBridge&) = delete;

private:
    void readSignals();

    std::vector<int> signals_;
    std::vector<struct sigaction> previous_;
    std::function<void(int)> onSignal_;
    int readFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tembrel
