#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace tembrel {

// An RAII subscription: cancel() or destruction stops delivery for good.
// Move-only; main thread only. Cancelling twice, or after the publisher is
// gone, does nothing.
class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}
    ~Cancellable() { cancel(); }

    Cancellable(Cancellable&& other) noexcept : onCancel_(std::move(other.onCancel_)) {
        other.onCancel_ = nullptr;
    }
    // Cancels what this one held before taking over the other's subscription.
    Cancellable& operator=(Cancellable&& other) noexcept;
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;

    void cancel();
    bool isActive() const { return static_cast<bool>(onCancel_); }

private:
    std::function<void()> onCancel_;
};

// Keeps the subscriptions of one owner; they end with it or at cancelAll().
class CancellableBag {
public:
    void insert(Cancellable c) { items_.push_back(std::move(c)); }
    // Safe from inside a callback of one of its own subscriptions.
    void cancelAll();
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<Cancellable> items_;
};

}  // namespace tembrel
