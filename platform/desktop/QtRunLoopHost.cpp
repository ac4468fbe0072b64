#include "platform/desktop/QtRunLoopHost.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace tembrel {

// An eventfd shared with the wake-up hook. Writing to it is safe from any
// thread and needs no lock; the descriptor closes with the last holder.
class QtRunLoopHost::WakeChannel {
public:
    WakeChannel() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~WakeChannel() {
        if (fd_ >= 0) ::close(fd_);
    }
    WakeChannel(const WakeChannel&) = delete;
    WakeChannel& operator=(const WakeChannel&) = delete;

    int fd() const { return fd_; }
    void signal() const {
        const std::uint64_t one = 1;
        // A full counter already means "wake up"; nothing is lost when this fails.
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }
    void drain() const {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t n = ::read(fd_, &value, sizeof value);
    }

private:
    int fd_;
};

QtRunLoopHost::QtRunLoopHost(RunLoop& loop, QObject* parent)
    : QObject(parent), loop_(loop), wake_(std::make_shared<WakeChannel>()) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &QtRunLoopHost::service);

    notifier_ = new QSocketNotifier(wake_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QtRunLoopHost::drainWakeChannel);

    // The hook runs on whichever thread queued work; it only touches the eventfd.
    std::shared_ptr<WakeChannel> channel = wake_;
    loop_.setWakeUpHandler([channel] { channel->signal(); });
    rearm();
}

QtRunLoopHost::~QtRunLoopHost() { loop_.setWakeUpHandler(nullptr); }

void QtRunLoopHost::drainWakeChannel() {
    wake_->drain();
    // Also while a work item runs a nested event loop (a modal run): the
    // loop's other work must keep going there.
    rearm();
}

void QtRunLoopHost::service() {
    loop_.runUntilIdle();
    rearm();
}

void QtRunLoopHost::rearm() {
    const std::optional<TimePoint> deadline = loop_.nextDeadline();
    if (!deadline) {
        timer_.stop();
        return;
    }
    const Duration wait = std::max(Duration::zero(), *deadline - loop_.now());
    // Rounded up, so the timer never fires before the deadline and spins.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    const auto capped = std::min<std::int64_t>(ms, std::numeric_limits<int>::max());
    timer_.start(static_cast<int>(capped));
}

}  // namespace tembrel
