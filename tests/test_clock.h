#pragma once
// A clock the test moves by hand. Code waiting on it wakes when it is moved past the waiter's
// deadline, and the test can wait until the code has looked at the time again (a sentinel, in
// place of a fixed sleep), so that limits of seconds are checked in milliseconds.
#include "host/clock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <set>

namespace talveros::test {

class TestClock final : public Clock {
public:
    // Starts well after the epoch, so that a default time_point is long past.
    TestClock() : ticks_(std::chrono::duration_cast<duration>(std::chrono::hours(1)).count()) {}

    time_point now() const override { return time_point(duration(ticks_.load())); }

    // Moves the time on and wakes every wait on this clock to look at it.
    void advance(duration by) {
        ticks_ += by.count();
        std::lock_guard lock(mutex_);
        for (auto* cv : waiting_) {
            cv->notify_all();
        }
        looked_.notify_all();
    }

    // Moves the time on, then waits (with a generous real bound) until the code under test has
    // gone to wait on this clock `turns` times more: by then it has seen the new time. False at the
    // bound.
    bool advanceAndSettle(duration by, int turns = 2) {
        const std::uint64_t before = waits_;
        advance(by);
        return waitForWaits(before + static_cast<std::uint64_t>(turns));
    }

    // Waits (with a generous real bound) until `count` waits on this clock have begun in all.
    bool waitForWaits(std::uint64_t count) {
        std::unique_lock lock(mutex_);
        return looked_.wait_for(lock, std::chrono::seconds(20), [&] { return waits_ >= count; });
    }
    std::uint64_t waits() const { return waits_; }

    bool waitUntil(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock, std::stop_token stop,
                   time_point deadline, const std::function<bool()>& ready) override {
        {
            std::lock_guard guard(mutex_);
            waiting_.insert(&cv);
        }
        // advance() may notify between a look at the time and the wait: the short real slice
        // bounds how late that is seen.
        while (!ready() && !stop.stop_requested() && now() < deadline) {
            countWait();
            cv.wait_for(lock, stop, slice, ready);
        }
        {
            std::lock_guard guard(mutex_);
            waiting_.erase(waiting_.find(&cv));
        }
        return ready();
    }

    std::chrono::milliseconds waitSlice(std::chrono::milliseconds left) const override {
        countWait();
        return std::clamp(left, std::chrono::milliseconds(0), slice);
    }

private:
    static constexpr std::chrono::milliseconds slice{1};

    void countWait() const {
        std::lock_guard lock(mutex_);
        ++waits_;
        looked_.notify_all();
    }

    std::atomic<duration::rep> ticks_;
    mutable std::mutex mutex_;
    mutable std::condition_variable looked_;
    std::multiset<std::condition_variable_any*> waiting_;
    mutable std::atomic<std::uint64_t> waits_{0};
};

} // namespace talveros::test
