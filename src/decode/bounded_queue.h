#pragma once
// A first-in first-out queue of limited capacity between threads. push() waits while it is full and
// pop() while it is empty; both give up when their stop token is asked to stop.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

namespace talveros {

template <typename T> class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    // False when `stop` was asked to stop before there was room.
    bool push(T value, std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return items_.size() < capacity_; })) {
            return false;
        }
        items_.push_back(std::move(value));
        changed_.notify_all();
        return true;
    }

    // Nullopt when `stop` was asked to stop before an item came.
    std::optional<T> pop(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return !items_.empty(); })) {
            return std::nullopt;
        }
        T value = std::move(items_.front());
        items_.pop_front();
        changed_.notify_all();
        return value;
    }

private:
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<T> items_;
};

} // namespace talveros
