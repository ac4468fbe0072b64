/*
 * Forwards POSIX signals to a callback on the Qt thread through a nonblocking pipe: the handler
 * writes one byte per signal, and a socket notifier wakes readSignals, which hands each byte to
 * onSignal in arrival order.
 */
#include "platform/desktop/PosixSignalBridge.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tembrel {

namespace {

// Written by the handler, so a plain int set before the handlers are installed.
volatile sig_atomic_t writeFd = -1;

extern "C" void forwardSignal(int number) {
    // errno is put back because the interrupted code may be reading it when the handler returns.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe drops the signal; one already waiting ends the program the same way.
    [[maybe_unused]] const ssize_t n = ::write(writeFd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

PosixSignalBridge::PosixSignalBridge(std::vector<int> signals, std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), signals_(std::move(signals)), onSignal_(std::move(onSignal)) {
    int fds[2];
    // Nonblocking, so the handler never stalls on a full pipe and the read loop ends once the pipe
    // is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("Tembrel: signal pipe");
        std::abort();
    }
    readFd_ = fds[0];
    writeFd = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PosixSignalBridge::readSignals);

    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    previous_.resize(signals_.size());
    for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &action, &previous_[i]);
}

PosixSignalBridge::~PosixSignalBridge() {
    // Handlers are restored before the pipe closes, and writeFd is cleared first, so a late signal
    // writes to -1 and fails instead of reaching a reused descriptor.
    for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &previous_[i], nullptr);
    const int fd = writeFd;
    writeFd = -1;
    ::close(fd);
    ::close(readFd_);
}

void PosixSignalBridge::readSignals() {
    unsigned char buffer[32];
    for (;;) {
        const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) onSignal_(buffer[i]);
    }
}

}  // namespace tembrel
